#!/bin/sh
# Makes the reference numbers of the BSIM2 (level 5) circuits in this folder with ngspice
# (Debian package "ngspice", its level 5), an independent simulator: for each NAME.cir it
# writes NAME.ref, the vectors listed below, one point per line (AC currents as real and
# imaginary columns). Transient results are linearized onto the print step.
# Each BSIM2 model gets TEMP=27.15 on ngspice's side only: ngspice takes the thermal voltage
# of its BSIM2 equations as 8.625e-5 (TEMP + 273) with TEMP a model parameter (27 when not
# given), this program as 8.625e-5 times the device temperature in kelvin (300.15 at 27
# degrees); every other parameter is stated in the netlist for both.
#   usage: ./bsim2_make_reference.sh     (ngspice-39 made the stored files)

cd "$(dirname "$0")"
run() {  # name, vectors, linearize (1/0)
  name=$1; vectors=$2; linear=$3
  {
    sed -e '/^\.END *$/Id' -e '/^\.PRINT /Id' -e 's/(LEVEL=5 /(LEVEL=5 TEMP=27.15 /' "$name.cir"
    echo ".control"
    echo "set wr_singlescale"
    echo "set wr_vecnames"
    echo "option numdgt=12"
    echo "run"
    if [ "$linear" = 1 ]; then echo "linearize $vectors"; fi
    echo "wrdata $name.ref $vectors"
    echo ".endc"
    echo ".end"
  } > "/tmp/$name.ngspice.cir"
  ngspice -b "/tmp/$name.ngspice.cir" > "/tmp/$name.ngspice.log" 2>&1
}
# The AC grids: for every device the gate, drain and bulk source currents.
ac_vectors() {
  for i in 1 2 3 4 5 6 7 8 9 10 11 12 15 16 17; do printf 'i(vg%s) i(vd%s) i(vb%s) ' "$i" "$i" "$i"; done
}
run bsim2_bias_dc "$(for i in $(seq 1 20); do printf 'i(vd%s) ' "$i"; done)" 0
run bsim2_bias_ac_gate "$(ac_vectors)" 0
run bsim2_bias_ac_drain "$(ac_vectors)" 0
run bsim2_bias_ac_bulk "$(ac_vectors)" 0
run bsim2_inverter_dc "v(out)" 0
run bsim2_cs_ac "vr(out) vi(out)" 0
run bsim2_ring_tran "v(1) v(3)" 1
