// The network of sequential.ckt: NOM.LIB's COUNTER4 and SHIFT4 written with the same
// gates and the same delays (gates 1 ns, flip-flops 2 ns from the clock edge or the clear),
// driven by the same stimuli.
`timescale 1ns/1ps
module dff_clear(input clk, input clrb, input d, output reg q);
  initial q = 0;
  always @(posedge clk or negedge clrb)
    if (!clrb) q <= #2 1'b0;
    else q <= #2 d;
endmodule
module counter4(input clk, input en, input clrb, output q0, q1, q2, q3, rco);
  wire t1, t2, t3, d0, d1, d2, d3;
  and #1 (t1, en, q0);
  and #1 (t2, t1, q1);
  and #1 (t3, t2, q2);
  and #1 (rco, en, q0, q1, q2, q3);
  xor #1 (d0, en, q0);
  xor #1 (d1, t1, q1);
  xor #1 (d2, t2, q2);
  xor #1 (d3, t3, q3);
  dff_clear f0(clk, clrb, d0, q0);
  dff_clear f1(clk, clrb, d1, q1);
  dff_clear f2(clk, clrb, d2, q2);
  dff_clear f3(clk, clrb, d3, q3);
endmodule
module shift4(input ser, input clk, input clrb, output q0, q1, q2, q3);
  dff_clear f0(clk, clrb, ser, q0);
  dff_clear f1(clk, clrb, q0, q1);
  dff_clear f2(clk, clrb, q1, q2);
  dff_clear f3(clk, clrb, q2, q3);
endmodule
module top;
  reg clk = 0, en = 1, clrb = 0, ser = 0;
  always begin #10 clk = 1; #10 clk = 0; end
  initial begin #250 en = 0; #60 en = 1; end
  initial begin #5 clrb = 1; #410 clrb = 0; #10 clrb = 1; end
  initial begin #45 ser = 1; #40 ser = 0; #40 ser = 1; #20 ser = 0; end
  wire q0, q1, q2, q3, rco, s0, s1, s2, s3;
  counter4 c(clk, en, clrb, q0, q1, q2, q3, rco);
  shift4 s(ser, clk, clrb, s0, s1, s2, s3);
  initial begin
    $dumpfile("sequential.vcd");
    $dumpvars(0, clk, en, clrb, q3, q2, q1, q0, rco, ser, s0, s1, s2, s3);
    #800 $finish;
  end
endmodule
