#!/bin/sh
# Makes the reference numbers of the circuits in this folder with ngspice (Debian package
# "ngspice"), an independent simulator: for each NAME.cir it writes NAME.ref, the vectors
# listed below, one point per line. Transient results are linearized onto the print step.
# ngspice names the current-controlled switch model CSW where these netlists write ISWITCH.
# A netlist whose ".LIB" names the program's default library gets the shipped NOM.LIB.
# The BSIM3 netlists write VERSION=3.2 (this program reads a number); ngspice gets 3.2.4,
# the release of its BSIM3 the numbers are meant to be.
#   usage: ./make_reference.sh     (ngspice-39 made the stored files)

cd "$(dirname "$0")"
run() {  # name, vectors, linearize (1/0)
  name=$1; vectors=$2; linear=$3
  {
    sed -e '/^\.END *$/Id' -e 's/ ISWITCH(/ CSW(/' -e 's/ VERSION=3\.2 / VERSION=3.2.4 /' \
        -e 's|^\.LIB$|.include ../../../../data/library/NOM.LIB|' "$name.cir"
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
run rc_step "v(out)" 1
run rl_step "v(out)" 1
run rlc_ring "v(out)" 1
run lc_tank "v(1) i(l1)" 1
run lc_tank_gear "v(1) i(l1)" 1
run bridge_op "v(1) v(2) v(3) v(4)" 0
run rc_lowpass_ac "v(out)" 0
run divider_dc "v(out)" 0
run controlled_linear_op "v(in) v(inv) v(out) v(sense) v(mir) v(gout) v(hout)" 0
run controlled_ac "v(out) v(f) v(g) v(h) v(x) v(q) v(gp)" 0
run poly_sources_dc "v(e) v(n3) v(g) v(f) v(h) v(n4)" 0
run switches_tran "v(out) v(out2)" 1
run switches_dc "v(out) v(out2)" 0
run switches_dc_down "v(out) v(out2)" 0
run subckt_nested_op "v(in) v(mid) v(out) v(x1.inner) v(x2.inner)" 0
run macro_hierarchy_op "v(in) v(mid) v(out) v(x1.x1.n) v(x2.x1.n)" 0
run diode_bridge_tran "v(outp) v(p) v(n)" 1
run bjt_diff_pair_ac "vr(out) vi(out)" 0
run bjt_mirror_output_tran "v(out) v(e)" 1
run mosfet_levels23_ac "vr(out2) vi(out2)" 0
run cmos_inverter_dc "v(out)" 0
run latch_abstol "v(qa) v(qb)" 0
run latch_abstol_tight "v(qa) v(qb)" 0
run cmos_inverter_levels23_dc "v(out)" 0
run ring_oscillator_tran "v(1) v(3)" 1
run nand_chain_tran "v(x1) v(x25)" 1
run bsim3_inverter_dc "v(out)" 0
run bsim3_inverter_tran "v(out) v(in)" 1
run bsim3_ring_tran "v(1) v(3)" 1
run bsim3_cs_ac "vr(out) vi(out)" 0
run bsim3_nqs_tran "v(out) v(in)" 1
run bsim3_nqs_ac "vr(out) vi(out)" 0
run bsim1_bias_dc "i(vd1) i(vd2) i(vd3) i(vd4) i(vd5) i(vd6) i(vd7) i(vd8) i(vd9) i(vd10) i(vd11) i(vd12) i(vd13) i(vd14)" 0
run bsim1_inverter_dc "v(out)" 0
run bsim1_ring_tran "v(1) v(3)" 1
run bsim1_cs_ac "vr(out) vi(out)" 0
run bsim1_mixed_ring_tran "v(1) v(3)" 1
# The last cycle of the soft clipper on its 1024-point FFT grid (and the grid's end).
run soft_clipper_tran "v(out)" 1
# Lines and behavioural sources.
run lossless_line_tran "v(a) v(b)" 1
run function_sources_tran "v(p) v(c)" 1
# ngspice writes lossy lines as O elements with LTRA models.
sed -e 's/^T\([0-9]\) /O\1 /' -e 's/ TRN(/ LTRA(/' lossy_line_tran.cir > lossy_line_tran_ltra.cir
run lossy_line_tran_ltra "v(a) v(b) v(c) v(d)" 1
mv lossy_line_tran_ltra.ref lossy_line_tran.ref
rm -f lossy_line_tran_ltra.cir
# The long run: ngspice steps at most 0.1 ns, so its waveform is the converged one the
# program's own step control (the delay, the safe step, the truncation-error estimate)
# must come near.
sed -e 's/^T\([0-9]\) /O\1 /' -e 's/ TRN(/ LTRA(/' -e 's/^\.TRAN 10N 2U$/.TRAN 10N 2U 0 0.1N/' \
  lossy_line_long_tran.cir > lossy_line_long_tran_ltra.cir
run lossy_line_long_tran_ltra "v(a) v(b)" 1
mv lossy_line_long_tran_ltra.ref lossy_line_long_tran.ref
rm -f lossy_line_long_tran_ltra.cir
# The same line at the same bound on the step in both programs.
sed -e 's/^T\([0-9]\) /O\1 /' -e 's/ TRN(/ LTRA(/' lossy_line_long_fine_tran.cir > lossy_line_long_fine_tran_ltra.cir
run lossy_line_long_fine_tran_ltra "v(a) v(b)" 1
mv lossy_line_long_fine_tran_ltra.ref lossy_line_long_fine_tran.ref
rm -f lossy_line_long_fine_tran_ltra.cir
# The chain with history compaction: ngspice runs it without compaction, so its waveform
# is the uncompacted one the compacted run must stay near.
sed -e 's/^T\([0-9]\) /O\1 /' -e 's/ TRN(/ LTRA(/' -e 's/ TRYTOCOMPACT//' lossy_chain_compact.cir > lossy_chain_compact_ltra.cir
run lossy_chain_compact_ltra "v(n0) v(n5)" 1
mv lossy_chain_compact_ltra.ref lossy_chain_compact.ref
rm -f lossy_chain_compact_ltra.cir
# The long RC run: ngspice steps at most 2 ns, so its waveform is the converged one the
# program's truncation-error control must come near with steps up to 400 ns.
sed -e 's/^T\([0-9]\) /O\1 /' -e 's/ TRN(/ LTRA(/' -e 's/^\.TRAN 0\.1U 20U 0 0\.4U$/.TRAN 0.1U 20U 0 2N/' \
  lossy_rc_line_long_tran.cir > lossy_rc_line_long_tran_ltra.cir
run lossy_rc_line_long_tran_ltra "v(a) v(b)" 1
mv lossy_rc_line_long_tran_ltra.ref lossy_rc_line_long_tran.ref
rm -f lossy_rc_line_long_tran_ltra.cir
# The same RC line with both programs at steps of at most 2 ns.
sed -e 's/^T\([0-9]\) /O\1 /' -e 's/ TRN(/ LTRA(/' lossy_rc_line_long_fine_tran.cir > lossy_rc_line_long_fine_tran_ltra.cir
run lossy_rc_line_long_fine_tran_ltra "v(a) v(b)" 1
mv lossy_rc_line_long_fine_tran_ltra.ref lossy_rc_line_long_fine_tran.ref
rm -f lossy_rc_line_long_fine_tran_ltra.cir
# .NOISE: the netlist's own statement runs (its sweep repeats the .AC one, which the program
# reads); the spectra are in ngspice's noise1 plot. Its .PRINT lines name the program's
# vectors and are left out.
run_noise() {  # name
  name=$1
  {
    sed -e '/^\.END *$/Id' -e '/^\.PRINT/Id' -e 's/ VERSION=3\.2 / VERSION=3.2.4 /' "$name.cir"
    printf '.control\nset wr_singlescale\nset wr_vecnames\noption numdgt=12\nrun\nsetplot noise1\n'
    echo "wrdata $name.ref onoise_spectrum inoise_spectrum"
    printf '.endc\n.end\n'
  } > "/tmp/$name.ngspice.cir"
  ngspice -b "/tmp/$name.ngspice.cir" > "/tmp/$name.ngspice.log" 2>&1
}
for name in divider_noise rc_noise bjt_noise jfet_noise mosfet_noise bsim3_noise bsim3_noise_swap bsim3_noise_unified; do run_noise $name; done
for name in bsim4_noise_f0t0 bsim4_noise_f0t1 bsim4_noise_f1t0 bsim4_noise_f1t1 bsim4_noise_parasitics bsim4_noise_pmos bsim4_noise_reversed bsim4_noise_nf_f0t0 bsim4_noise_nf_f1t1 bsim4_noise_rgate2; do run_noise $name; done
# The BSIM4 stage with gate tunnelling, as it stands, reversed, and in accumulation.
run_noise bsim4_noise_tunnel
sed 's/^M1 OUT G 0 0 /M1 0 G OUT 0 /' bsim4_noise_tunnel.cir > bsim4_noise_tunnel_reversed.cir
sed -e 's/^VIN IN 0 DC 1.4 AC 1/VIN IN 0 DC -1.5 AC 1/' -e 's/^\.NOISE V(OUT) /.NOISE V(G) /' \
  bsim4_noise_tunnel.cir > bsim4_noise_tunnel_accumulation.cir
for name in bsim4_noise_tunnel_reversed bsim4_noise_tunnel_accumulation; do run_noise $name; rm -f $name.cir; done
# The BSIM4 stage across the saturation knee, one supply per file (NAME_VDD.ref).
for vdd in 0.05 0.1 0.3; do
  sed "s/^VDD VDD 0 DC .*/VDD VDD 0 DC $vdd/" bsim4_noise_knee.cir > "bsim4_noise_knee_$vdd.cir"
  run_noise "bsim4_noise_knee_$vdd"
  rm -f "bsim4_noise_knee_$vdd.cir"
done
# The inversion charge does not follow CAPMOD: the same stage with CAPMOD 0 at VDD 0.1.
sed -e "s/^VDD VDD 0 DC .*/VDD VDD 0 DC 0.1/" -e "s/ CAPMOD=2 / CAPMOD=0 /" bsim4_noise_knee.cir > bsim4_noise_knee_capmod0.cir
run_noise bsim4_noise_knee_capmod0
rm -f bsim4_noise_knee_capmod0.cir
# .TF: the netlist's own statement runs; the vectors are those of ngspice's tf plot.
run divider_tf "transfer_function v1#input_impedance output_impedance_at_v(out)" 0
run bjt_amplifier_tf "transfer_function vin#input_impedance output_impedance_at_v(c)" 0
# ngspice runs one temperature per netlist: NAME_T.ref for each temperature of the list.
for t in 27 100; do
  sed "s/^\.TEMP .*/.TEMP $t/" semiconductor_temperature_dc.cir > "semiconductor_temperature_dc_$t.cir"
  run "semiconductor_temperature_dc_$t" "v(a) v(c) v(b)" 0
  rm -f "semiconductor_temperature_dc_$t.cir"
done
run bsim4_vtl_dc "i(vd)" 0
# The BSIM4 junctions' trap-assisted tunnelling at 27 and 85 degrees.
for t in 27 85; do
  sed "s/^\.TEMP .*/.TEMP $t/" bsim4_trap_tunnel_dc.cir > "bsim4_trap_tunnel_dc_$t.cir"
  run "bsim4_trap_tunnel_dc_$t" "i(vb) i(vd)" 0
  rm -f "bsim4_trap_tunnel_dc_$t.cir"
done

# The BSIM4 terminal charges qg, qd, qs, qb of every transistor of NAME.cir at ngspice's
# operating point, one row per transistor (M1 to Mn), into OUT.ref; the netlist's .TRAN and
# .PRINT lines are left out; EDIT is a sed expression applied to the netlist.
run_charges() {  # name, transistor count, out, edit
  name=$1; count=$2; out=$3; edit=${4:-}
  {
    sed -e '/^\.END *$/Id' -e '/^\.TRAN/Id' -e '/^\.PRINT/,/^[^+]/{/^\.PRINT/d;/^+/d}' "$name.cir" | sed -e "$edit"
    printf '.control\nop\nset wr_singlescale\nset wr_vecnames\noption numdgt=12\n'
    echo "let device = vector($count) + 1"
    for q in qg qd qs qb; do
      echo "let $q = vector($count)"
      k=1
      while [ $k -le "$count" ]; do echo "let $q[$((k - 1))] = @m$k[$q]"; k=$((k + 1)); done
    done
    echo "setscale device"
    echo "wrdata $out.ref qg qd qs qb"
    echo ".endc"
    echo ".end"
  } > "/tmp/$out.ngspice.cir"
  ngspice -b "/tmp/$out.ngspice.cir" > "/tmp/$out.ngspice.log" 2>&1
}
run_charges bsim4_charges_op 5 bsim4_charges_op
run_charges bsim4_charges_op 5 bsim4_charges_op_capmod0 's/ CAPMOD=2 / CAPMOD=0 /'

# .STEP is not in ngspice batch: its control loop alters the part and runs the analysis
# once per value of the list, appending each run's numbers to NAME.ref (one block per
# value, in the list's order; transient runs linearized onto the print step). The
# netlist's .STEP and .PRINT lines are left out.
run_stepped() {  # name, part, values, vectors
  name=$1; part=$2; values=$3; vectors=$4
  rm -f "$name.ref"
  {
    sed -e '/^\.END *$/Id' -e '/^\.STEP/Id' -e '/^\.PRINT/Id' "$name.cir"
    printf '.control\nset wr_singlescale\nset wr_vecnames\nset appendwrite\noption numdgt=12\n'
    echo "foreach value $values"
    echo "  alter $part \$value"
    grep -i '^\.\(TRAN\|AC\)' "$name.cir" | sed 's/^\.//'
    grep -qi '^\.TRAN' "$name.cir" && echo "  linearize $vectors"
    echo "  wrdata $name.ref $vectors"
    echo "end"
    printf '.endc\n.end\n'
  } > "/tmp/$name.ngspice.cir"
  ngspice -b "/tmp/$name.ngspice.cir" > "/tmp/$name.ngspice.log" 2>&1
}
run_stepped rc_stepped R1 "1k 2k 3k" "v(out)"
run_stepped rc_stepped_ac C1 "100n 200n 400n" "v(out)"

# A DC sweep of a .PARAM is not in ngspice batch either: its control loop sets the
# parameter (alterparam), re-evaluates the netlist (reset) and solves the operating point
# once per value; NAME.ref gets one line "value vectors..." per value.
run_param_sweep() {  # name, parameter, values, vectors
  name=$1; parameter=$2; values=$3; vectors=$4
  {
    sed -e '/^\.END *$/Id' -e '/^\.DC/Id' -e '/^\.PRINT/Id' "$name.cir"
    printf '.control\noption numdgt=12\n'
    echo "foreach value $values"
    echo "  alterparam $parameter=\$value"
    echo "  reset"
    echo "  op"
    echo "  echo point \$value"
    echo "  print $vectors"
    echo "end"
    printf '.endc\n.end\n'
  } > "/tmp/$name.ngspice.cir"
  ngspice -b "/tmp/$name.ngspice.cir" 2> "/tmp/$name.ngspice.log" |
    awk -v heading="$parameter $vectors" 'BEGIN { print heading } /^point /{ if (line != "") print line; line = $2 } /^[a-zA-Z]+\([^)]*\) = /{ line = line " " $3 } END { print line }' > "$name.ref"
}
run_param_sweep dc_param_sweep RV "1000 2000 3000 4000 5000" "v(out)"

# Node and device counts of every circuit: NAME.counts holds "nodes N" (the node voltages
# ngspice solves for) and one line per device letter with its count (ngspice turns POLY
# sources into "A" devices). Circuits ngspice cannot read as written (our own switch
# model keywords) get no counts file. Output statements are left out: with them ngspice
# lists the devices a second time.
for cir in *.cir; do
  name=${cir%.cir}
  # ngspice lists no internal nodes (series resistances of semiconductors): no counts.
  case $name in *_stepped | dc_param_sweep | lossless_* | lossy_* | function_* | diode_* | bjt_* | semiconductor_* | cmos_* | ring_* | mosfet_* | bsim1_* | ekv_* | soft_* | *_tf | *_noise | bsim3_* | bsim4_*) continue ;; esac
  {
    sed '/^\.END *$/Id; /^\.\(TRAN\|AC\|DC\|OP\|PRINT\|PLOT\)/Id' "$cir"
    printf '.control\nop\ndisplay\nshow all\n.endc\n.end\n'
  } > "/tmp/$name.counts.cir"
  ngspice -b "/tmp/$name.counts.cir" 2>/dev/null |
    awk '/: voltage, real/ {nodes++} $1 == "device" {for (i = 2; i <= NF; i++) devices[toupper(substr($i, 1, 1))]++}
         END {print "nodes", nodes + 0; for (d in devices) print d, devices[d]}' |
    sort > "$name.counts"
  grep -q '^nodes 0$' "$name.counts" && rm -f "$name.counts"
done

# Device and node names of the hierarchical circuits: NAME.names, one "device NAME" or
# "node NAME" per line as ngspice names them (a device inside subcircuit instances is
# "letter.x1.x2.name", a node "x1.x2.name").
for name in subckt_nested_op macro_hierarchy_op; do
  ngspice -b "/tmp/$name.counts.cir" 2>/dev/null |
    awk '/: voltage, real/ {print "node", $1} $1 == "device" {for (i = 2; i <= NF; i++) print "device", $i}' |
    sort > "$name.names"
done

# BSIM4: these netlists write VERSION=4.5, ngspice's release nearest the one built.
run bsim4_inverter_dc "v(out)" 0
run bsim4_ring_tran "v(1) v(3)" 1
run bsim4_nmos_sweep_dc "i(vd) i(vb)" 0
run bsim4_cs_ac "vr(out) vi(out)" 0
run bsim4_cs_ac_xpart50 "vr(out) vi(out)" 0
run bsim4_cs_ac_xpart100 "vr(out) vi(out)" 0
run bsim4_cs_ac_capmod1 "vr(out) vi(out)" 0
run bsim4_cs_ac_rgate1 "vr(out) vi(out)" 0
run bsim4_cs_ac_capmod0 "vr(out) vi(out)" 0
run bsim4_ring_capmod0_tran "v(1) v(3)" 1
run bsim4_inverter_nf_dc "v(out)" 0
run bsim4_ring_nf_tran "v(1) v(3)" 1
run bsim4_nmos_sweep_rbody_dc "i(vd) i(vb)" 0
run bsim4_cs_ac_rbody "vr(out) vi(out)" 0
run bsim4_ring_rbody_tran "v(1) v(3)" 1
run bsim4_nmos_sweep_rds_dc "i(vd) i(vb)" 0
run bsim4_cs_ac_rds "vr(out) vi(out)" 0
run bsim4_cs_ac_rgate2 "vr(out) vi(out)" 0
run bsim4_ring_rgate2_tran "v(1) v(3)" 1
run bsim4_tunnel_dc "v(g) i(vd) i(vb)" 0
run bsim4_tunnel_nf_dc "v(g) i(vd) i(vb)" 0
run bsim4_tunnel_pmos_dc "v(g) i(vd) i(vb)" 0
run bsim4_cs_ac_tunnel "vr(out) vi(out)" 0
run bsim4_cs_ac_rgate3 "vr(out) vi(out)" 0
run bsim4_cs_ac_acnqs "vr(out) vi(out)" 0
run bsim4_cs_ac_acnqs_pmos "vr(out) vi(out)" 0
run bsim4_ring_rgate3_tran "v(1) v(3)" 1
run bsim4_ring_trnqs_tran "v(1) v(3)" 1
run bsim4_pass_trnqs_tran "v(out) i(vg)" 1
run bsim4_ring_trnqs_rbody_tran "v(1) v(3)" 1
run generic_models_dc "v(a) v(b) v(z) i(vcn) i(vcp) i(vdjn) i(vdjp) i(vdmn) i(vdmp)" 0
run bjt_adder4_tran "v(s0) v(s1) v(s2) v(s3) v(cout)" 1
