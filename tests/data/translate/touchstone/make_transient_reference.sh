#!/bin/sh
# Makes rlc_lumped_tran.ref with ngspice (Debian package "ngspice"), an independent
# simulator: the transient of the RLC two-port's own parts between 50 ohm ends, V(A) and
# V(B) linearized onto 1 ns steps. The program runs the same network from its Touchstone
# file (tests/app/nport_program_test.cpp compares the two).
#   usage: ./make_transient_reference.sh     (ngspice-39 made the stored file)
cd "$(dirname "$0")"
{
  sed -e '/^\.END *$/Id' rlc_lumped_tran.cir
  echo ".control"
  echo "set wr_singlescale"
  echo "set wr_vecnames"
  echo "option numdgt=12"
  echo "run"
  echo "linearize v(a) v(b)"
  echo "wrdata rlc_lumped_tran.ref v(a) v(b)"
  echo ".endc"
  echo ".end"
} > /tmp/rlc_lumped_tran.ngspice.cir
ngspice -b /tmp/rlc_lumped_tran.ngspice.cir > /tmp/rlc_lumped_tran.ngspice.log 2>&1
