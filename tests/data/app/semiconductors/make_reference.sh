#!/bin/sh
# Makes the device-at-bias reference numbers of the circuits in this folder with ngspice
# (Debian package "ngspice"), an independent simulator. Every NAME.cir holds one device
# with an ideal voltage source on each terminal; the source values come from .PARAM lines
# (VB1, VB2). For every bias in the grid ngspice solves the operating point and NAME.ref
# gets one row: the bias values, then the listed vectors (currents and the device's
# small-signal conductances read with @device[quantity]).
# ngspice-39 computes the thermal voltage with k/q = 8.6173303e-5 where this program uses
# 8.617086918058125e-5: the emission coefficients named for a run (N, NF, NR, NE, NC ...)
# (on .MODEL lines and their continuations) are multiplied by the ratio of the two for ngspice, so that N Vt, the only way Vt enters
# the device laws at TNOM, is the same on both sides.
# The MOSFET laws of levels 2 and 3 take the thermal voltage from the temperature and the
# elementary charge q as well: for them ngspice runs at the temperature (TNOM and TEMP
# alike, so at TNOM as we are) where its k T / q equals ours at 27 degrees, and NSUB and
# NFS, which enter only as q NSUB and q NFS, are multiplied by the ratio of the two q.
#   usage: ./make_reference.sh     (ngspice-39 made the stored files)

cd "$(dirname "$0")"
ratio=$(awk 'BEGIN { printf "%.17g", 8.617086918058125e-5 / (1.38064852e-23 / 1.6021766208e-19) }')
qratio=$(awk 'BEGIN { printf "%.17g", 1.6021918e-19 / 1.6021766208e-19 }')
vttemp=$(awk 'BEGIN { printf "%.17g", 300.15 * 8.617086918058125e-5 / (1.38064852e-23 / 1.6021766208e-19) - 273.15 }')
export RATIO=$ratio VTTEMP=$vttemp
scale() {  # rewrites NAME=value on .MODEL lines for the parameters listed
  perl -pe 'BEGIN { ($r, @p) = split / /, $ENV{SCALE} } if (/^(\.MODEL|\+)/i) { s/\bLEVEL=2 //i if /\bD\(/i; s/\bNK=/NKF=/i; s/\bGASFET\(LEVEL=2 /NMF(LEVEL=1 /i; for $n (@p) { s/\b$n=([-+0-9.eE]+)/"$n=" . ($1 * $r)/gie } }' |
    if [ -n "$QSCALE" ]; then mosfet_charges; elif [ -n "$BSIM3" ]; then bsim3_release; else cat; fi
}
# NSUB and NFS times the ratio of the two elementary charges; TNOM where the thermal
# voltages agree at 27 degrees, and the run there too, or at the device temperature T_ABS
# of the model scaled the same way (ngspice has no T_ABS: it becomes .TEMP).
mosfet_charges() {
  SCALE="$qratio NSUB NFS" perl -pe 'BEGIN { ($r, @p) = split / /, $ENV{SCALE} } if (/^(\.MODEL|\+)/i) { for $n (@p) { s/\b$n=([-+0-9.eE]+)/"$n=" . ($1 * $r)/gie } if (s/ T_ABS=([-+0-9.eE]+)//i) { $t = ($1 + 273.15) * $ENV{RATIO} - 273.15 } } END { print ".OPTIONS TNOM=$ENV{VTTEMP}\n.TEMP " . (defined $t ? $t : $ENV{VTTEMP}) . "\n" }'
}
# BSIM3: these netlists write VERSION=3.2 (a number for this program); ngspice gets 3.2.4,
# the release of its BSIM3 the numbers are meant to be. A model's T_ABS becomes .TEMP.
bsim3_release() {
  perl -pe 'if (/^(\.MODEL|\+)/i) { s/\bVERSION=3\.2(?=[ )])/VERSION=3.2.4/i; $t = $1 if s/ T_ABS=([-+0-9.eE]+)//i } END { print ".TEMP $t\n" if defined $t }'
}
neighbours() {  # every bias with the biases 1e-6 V below and above it
  for b in $1; do awk -v b="$b" 'BEGIN { printf "%.9g %.9g %.9g ", b - 1e-6, b, b + 1e-6 }'; done
}
run() {  # name, grid of VB1, grid of VB2 ("-" for none), vectors, emission coefficients
  name=$1; grid1=$2; grid2=$3; vectors=$4; export SCALE="$ratio $5" QSCALE=${QSCALE:-} BSIM3=${BSIM3:-}
  [ "$grid2" = "-" ] && grid2=0
  rm -f "/tmp/$name.rows"
  {
    sed -e '/^\.END/Id' "$name.cir" | scale
    echo ".control"
    echo "set appendwrite"
    echo "option numdgt=15"
    echo "foreach b1 $grid1"
    echo "foreach b2 $grid2"
    echo "alterparam vb1 = \$b1"
    echo "alterparam vb2 = \$b2"
    echo "reset"
    echo "op"
    echo "let b1v = \$b1"
    echo "let b2v = \$b2"
    n=0; list="b1v b2v"
    for v in $vectors; do n=$((n+1)); echo "let q$n = $v"; list="$list q$n"; done
    echo "wrdata /tmp/$name.rows $list"
    echo "end"
    echo "end"
    echo ".endc"
    echo ".end"
  } > "/tmp/$name.ngspice.cir"
  ngspice -b "/tmp/$name.ngspice.cir" > "/tmp/$name.ngspice.log" 2>&1
  # wrdata writes a scale column before every vector: keep every second column.
  { echo "$name: VB1 VB2 $vectors"
    awk '{ line = ""; for (i = 2; i <= NF; i += 2) line = line (i > 2 ? " " : "") $i; print line }' "/tmp/$name.rows"
  } > "$name.ref"
}
run diode_level1 "-0.09 -0.05 0 0.1 0.3 0.5 0.6 0.7 0.8" - "-i(vd) @d1[gd]" "N"
# ngspice's conductance of the level-2 recombination term leaves out part of the generation
# factor's derivative; the test takes the conductance from the central difference of
# ngspice's current at the neighbouring biases instead.
run diode_level2 "$(neighbours "-0.08 -0.05 0 0.1 0.3 0.5 0.6 0.7")" - "-i(vd) @d1[gd]" "N NR"
run bjt_gummel_poon "0.3 0.55 0.65 0.7 0.75 0.8 0.85" "0 0.2 1 3 6" \
  "-i(vc) -i(vb) @q1[gm] @q1[gpi] @q1[gmu] @q1[go]" "NF NR NE NC"
run bjt_roll_off "$(neighbours "0.6 0.7 0.75 0.8")" "$(neighbours "0.5 2 5")" "-i(vc) -i(vb) @q1[gmu]" "NF NR"
run bjt_base_resistance "0.6 0.7 0.75 0.8 0.85 0.9" "0.5 3" "-i(vc) -i(vb) @q1[gm] @q1[gpi] @q1[gmu] @q1[go] @q1[gx]" "NF NR"
run jfet "-3 -2 -1.5 -1 -0.5 0" "-0.1 0 0.3 1 2 5" "-i(vd) -i(vg) @j1[gm] @j1[gds]" ""
run gaasfet_statz "-2 -1.5 -1 -0.5 0 0.1" "-0.1 0 0.2 0.6 1 1.5 3" "-i(vd) -i(vg) @z1[gm] @z1[gds]" ""
run mosfet_level1 "0 0.5 1 1.5 2 3 5" "-1 -0.2 0.05 0.1 0.5 1 2 4" "-i(vd) @m1[gm] @m1[gds] @m1[gmbs]" ""
# Levels 2 and 3: charge-scaled NSUB and NFS, the temperature of equal thermal voltages.
# mosfet_level3_hot runs at 80 degrees (T_ABS), 53 above TNOM. Only the drain current:
# ngspice's conductances of these levels leave out terms of the derivatives in places
# (level 2: gds with XJ, subthreshold gmbs, the reverse direction with NFS; level 3:
# saturation with VMAX or KAPPA), so the test holds ours to central differences of the
# current instead.
mosfet_grid1="0 0.5 0.8 1 1.2 1.5 2 3 5"
mosfet_grid2="-1 -0.3 0.05 0.2 0.5 1 2 4"
for name in mosfet_level2 mosfet_level2_vmax mosfet_level3 mosfet_level3_hot; do
  QSCALE=1 run $name "$mosfet_grid1" "$mosfet_grid2" "-i(vd)" ""
done
# BSIM3 (level 8) NMOS and PMOS: the drain current, the conductances, the nine intrinsic
# capacitances and the junction capacitances. ngspice's BSIM3 computes with the thermal
# voltage 8.617087e-5 T and the charge 1.60219e-19 as this program's BSIM3 does: no scaling.
bsim3_vectors="-i(vd) @m1[gm] @m1[gds] @m1[gmbs] @m1[cgg] @m1[cgd] @m1[cgs] @m1[cbg] @m1[cbd] @m1[cbs] @m1[cdg] @m1[cdd] @m1[cds] @m1[capbd] @m1[capbs]"
nmos_gate="0 0.2 0.4 0.6 0.9 1.2 1.8"
nmos_drain="-0.6 -0.2 0 0.05 0.3 0.9 1.8"
for name in bsim3_nmos bsim3_nmos_body bsim3_nmos_forward bsim3_nmos_capmod0; do
  BSIM3=1 run $name "$nmos_gate" "$nmos_drain" "$bsim3_vectors" ""
done
# The binned model set: the drain currents and conductances of its four devices.
BSIM3=1 run bsim3_binning "0.2 0.5 0.9 1.8" "0.05 0.9 1.8" \
  "-i(vd1) -i(vd2) -i(vd3) -i(vd4) @m1[gm] @m2[gm] @m3[gm] @m4[gm] @m1[gds] @m2[gds] @m3[gds] @m4[gds]" ""
for name in bsim3_pmos bsim3_pmos_hot; do
  BSIM3=1 run $name "0 -0.2 -0.4 -0.6 -0.9 -1.2 -1.8" "0.6 0.2 0 -0.05 -0.3 -0.9 -1.8" "$bsim3_vectors" ""
done
