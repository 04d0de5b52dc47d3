#!/bin/sh
# Reference numbers of gnucap for the plain (SPICE3) export of the amplifier
# (tests/app/spice_export_program_test.cpp): gnucap reads the stored export as it is
# (it warns about the option names it does not know) and, since it writes no raw file,
# the print statements below are added after the export's own lines. gnucap then prints
# the operating point and the AC response. Run from this folder:
# sh make_gnucap_reference.sh
set -e
{
  sed '/^\.END/d' ../amplifier_SPICE3.ckt
  cat <<'CMD'
.options numdgt=9
.print op v(VCC) v(IN) v(B) v(C) v(E) v(DOUT) v(LX) v(OUT)
.op
.print ac vr(IN) vi(IN) vr(B) vi(B) vr(C) vi(C) vr(E) vi(E)
.ac dec 6 10 1Meg
.print ac vr(VCC) vi(VCC) vr(DOUT) vi(DOUT) vr(LX) vi(LX) vr(OUT) vi(OUT)
.ac dec 6 10 1Meg
.end
CMD
} > amplifier_gnucap.ckt
# Only the tables of the print statements: the export's own analyses print no values.
gnucap -b amplifier_gnucap.ckt 2>/dev/null | awk '/^#/ { keep = index($0, "v") > 0 } keep && /^(#| *[-0-9])/' \
  > amplifier_SPICE3.gnucap
rm amplifier_gnucap.ckt
