// The network of ripple_counter_rows.ckt: two D flip-flops, each clocked by the previous
// stage's QB with D = QB; clock-to-Q 1 ns rising, 1.5 ns falling (each output by its own
// transition); Q starts at 0. The clock rises at 10 ns and every 20 ns. Every 5 ns,
// $strobe prints the states as they stand at the end of that instant, after every change
// at it (a $display there would print the clock before or after its own edge, as the
// scheduler happens to order the two).
`timescale 1ns/1ps
module dff_stage(input clk, output reg q, output reg qb);
  initial begin q = 0; qb = 1; end
  always @(posedge clk) begin
    if (qb) begin q <= #1 1'b1; qb <= #1.5 1'b0; end
    else begin q <= #1.5 1'b0; qb <= #1 1'b1; end
  end
endmodule
module top;
  reg clk = 0;
  always begin #10 clk = 1; #10 clk = 0; end
  wire q0, q1, qb0, qb1;
  dff_stage s0(clk, q0, qb0);
  dff_stage s1(qb0, q1, qb1);
  integer row;
  initial begin
    for (row = 0; row <= 20; row = row + 1) begin
      $strobe("%0d %b %b %b", $time, clk, q0, q1);
      #5;
    end
    $finish;
  end
endmodule
