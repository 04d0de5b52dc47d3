// The digital network of start_values.ckt: the stimulus and the zero-delay gates that read
// it. X2 is NB2 again (its analog side is the program's closed form); the converter reads
// D3..D0.
`timescale 1ns/1ps
module top;
  reg d3 = 1, d2 = 0, d1 = 1, d0 = 1;
  wire nb2, a01;
  not u1(nb2, d2);
  and u2(a01, d0, d1);
  initial begin
    $dumpfile("start_values.vcd");
    $dumpvars(0, d3, d2, d1, d0, nb2, a01);
    #100 {d3, d2, d1, d0} = 4'b0110;
    #100 {d3, d2, d1, d0} = 4'b1101;
    #100 $finish;
  end
endmodule
