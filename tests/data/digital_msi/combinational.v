// The network of combinational.ckt: NOM.LIB's MUX2, MUX4 and DECODER2TO4 written with the
// same gates and the same 1 ns delays, driven by the same stimuli.
`timescale 1ns/1ps
module mux2(input a, input b, input s, output y);
  wire sn, ya, yb;
  not #1 (sn, s);
  and #1 (ya, a, sn);
  and #1 (yb, b, s);
  or #1 (y, ya, yb);
endmodule
module mux4(input d0, d1, d2, d3, input s0, s1, output y);
  wire s0n, s1n, y0, y1, y2, y3;
  not #1 (s0n, s0);
  not #1 (s1n, s1);
  and #1 (y0, d0, s1n, s0n);
  and #1 (y1, d1, s1n, s0);
  and #1 (y2, d2, s1, s0n);
  and #1 (y3, d3, s1, s0);
  or #1 (y, y0, y1, y2, y3);
endmodule
module decoder2to4(input a0, a1, en, output y0, y1, y2, y3);
  wire a0n, a1n;
  not #1 (a0n, a0);
  not #1 (a1n, a1);
  and #1 (y0, en, a1n, a0n);
  and #1 (y1, en, a1n, a0);
  and #1 (y2, en, a1, a0n);
  and #1 (y3, en, a1, a0);
endmodule
module top;
  reg s = 0, b = 0, a = 0;
  reg d3 = 1, d2 = 0, d1 = 1, d0 = 0;
  reg s1 = 0, s0 = 0, en = 1;
  initial begin
    #20 {s, b, a} = 3'b001; #20 {s, b, a} = 3'b011; #20 {s, b, a} = 3'b010;
    #20 {s, b, a} = 3'b110; #20 {s, b, a} = 3'b111; #20 {s, b, a} = 3'b101;
    #20 {s, b, a} = 3'b100; #20 {s, b, a} = 3'b000;
  end
  initial begin #200 {d3, d2, d1, d0} = 4'b0101; end
  initial begin
    #30 {s1, s0} = 2'b01; #30 {s1, s0} = 2'b11; #30 {s1, s0} = 2'b10;
    #140 {s1, s0} = 2'b11; #30 {s1, s0} = 2'b01; #30 {s1, s0} = 2'b00;
  end
  initial begin #170 en = 0; #10 en = 1; end
  wire y2, y4, y0, y1, yd2, y3;
  mux2 m2(a, b, s, y2);
  mux4 m4(d0, d1, d2, d3, s0, s1, y4);
  decoder2to4 dc(s0, s1, en, y0, y1, yd2, y3);
  initial begin
    $dumpfile("combinational.vcd");
    $dumpvars(0, s, b, a, y2, d3, d2, d1, d0, s1, s0, y4, en, y0, y1, yd2, y3);
    #320 $finish;
  end
endmodule
