// The network of dff_timing.ckt: one D flip-flop, clock-to-Q 2 ns both ways, Q starting
// at 0; the clock and D follow the same pattern. (The timing checks are not simulated
// here: their warnings are checked against the pattern's times in the tests.)
`timescale 1ns/1ps
module top;
  reg clk = 0, d = 0, q = 0, qb = 1;
  always @(posedge clk) begin q <= #2 d; qb <= #2 ~d; end
  initial begin
    $dumpfile("dff_timing.vcd");
    $dumpvars(0, clk, d, q, qb);
    #20 {clk, d} = 2'b10;
    #10 {clk, d} = 2'b00;
    #8 {clk, d} = 2'b01;
    #2 {clk, d} = 2'b11;
    #1 {clk, d} = 2'b10;
    #9 {clk, d} = 2'b00;
    #5 {clk, d} = 2'b01;
    #5 {clk, d} = 2'b11;
    #10 {clk, d} = 2'b01;
    #10 {clk, d} = 2'b11;
    #10 {clk, d} = 2'b00;
    #10 {clk, d} = 2'b10;
    #20 $finish;
  end
endmodule
