// The network of adder4.ckt: four full adders of gates with rise and fall delays (XOR 2/3,
// AND 1/2, OR 1/1 ns); the operands A and B change every 40 ns; the carry in is 0.
`timescale 1ns/1ps
module fulladd(input a, input b, input ci, output s, output co);
  wire p, g, t;
  xor #(2, 3) x1(p, a, b);
  xor #(2, 3) x2(s, p, ci);
  and #(1, 2) a1(g, a, b);
  and #(1, 2) a2(t, ci, p);
  or #(1, 1) o1(co, g, t);
endmodule
module top;
  reg [3:0] a = 4'h0, b = 4'h0;
  wire c1, c2, c3, s0, s1, s2, s3, cout;
  fulladd f0(a[0], b[0], 1'b0, s0, c1);
  fulladd f1(a[1], b[1], c1, s1, c2);
  fulladd f2(a[2], b[2], c2, s2, c3);
  fulladd f3(a[3], b[3], c3, s3, cout);
  initial begin
    $dumpfile("adder4.vcd");
    $dumpvars(0, s0, s1, s2, s3, cout);
    #40 a = 4'h3; b = 4'h5;
    #40 a = 4'h7; b = 4'hA;
    #40 a = 4'hF; b = 4'hF;
    #40 a = 4'h8; b = 4'h1;
    #40 a = 4'h0; b = 4'hF;
    #40 a = 4'h9; b = 4'h6;
    #80 $finish;
  end
endmodule
