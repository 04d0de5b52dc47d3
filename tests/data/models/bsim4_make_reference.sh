#!/bin/sh
# Makes the BSIM4 device-at-bias reference numbers with ngspice (Debian package "ngspice"),
# an independent simulator. For every drain and bulk voltage of the grid ngspice sweeps the
# gate from 0 to 1 V (NMOS) or 0 to -1 V (PMOS) in 0.1 V steps and NAME.ref gets one row
# per point: v(g) v(d) v(b) and the vectors (i(vd) gm gds gmbs unless named). ngspice has no BSIM4 4.4.0; its VERSION=4.5
# is the nearest release and computes the drain current with the same equations.
#   usage: ./bsim4_make_reference.sh     (ngspice-39 made the stored files)

cd "$(dirname "$0")"
grid() {  # name, sign (1 NMOS, -1 PMOS), vectors after v(d) v(b), bulk voltages, lowest gate voltage
  name=$1; sign=$2; vectors=${3:-"i(vd) @m1[gm] @m1[gds] @m1[gmbs]"}; bulks=${4:-"0 -0.3"}; gate0=${5:-0}
  rm -f "$name.ref"
  {
    sed -e '/^\.END *$/Id' "$name.cir"
    echo ".save v(g) v(d) v(b) $vectors"
    echo ".control"
    echo "set wr_singlescale"
    echo "set appendwrite"
    echo "option numdgt=12"
    for vb in $bulks; do
      for vd in 0.05 0.5 1.0; do
        echo "alterparam vbb=$(awk "BEGIN { print $sign * $vb }")"
        echo "alterparam vdd=$(awk "BEGIN { print $sign * $vd }")"
        echo "reset"
        echo "dc VG $(awk "BEGIN { print $sign * $gate0 }") $(awk "BEGIN { print $sign * 1.0 }") $(awk "BEGIN { print $sign * 0.1 }")"
        echo "wrdata $name.ref v(d) v(b) $vectors"
      done
    done
    echo ".endc"
    echo ".end"
  } > "/tmp/$name.ngspice.cir"
  ngspice -b "/tmp/$name.ngspice.cir" > "/tmp/$name.ngspice.log" 2>&1
}
grid bsim4_nmos_dc 1
grid bsim4_pmos_dc -1
grid bsim4_nmos_hot_dc 1
# The substrate current and the gate-induced drain leakage leave the drain into the bulk:
# the drain and bulk terminal currents at bulk bias 0 (no junction current).
grid bsim4_nmos_leakage 1 "i(vd) i(vb)" 0
# The gate tunnelling currents (IGCMOD 1, IGBMOD 1) leave the gate into the source, drain
# and bulk: the four terminal currents, the gate from -1 V (accumulation) to 1 V.
grid bsim4_nmos_tunnel 1 "i(vg) i(vd) i(vs) i(vb)" "0 -0.3" -1
grid bsim4_pmos_tunnel -1 "i(vg) i(vd) i(vs) i(vb)" "0 -0.3" -1
