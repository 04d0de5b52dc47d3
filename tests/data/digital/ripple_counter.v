// The network of ripple_counter.ckt: four D flip-flops, each clocked by the previous
// stage's QB with D = QB; clock-to-Q 2 ns rising, 3 ns falling (each output by its own
// transition); Q starts at 0. The clock rises at 10 ns and every 20 ns.
`timescale 1ns/1ps
module dff_stage(input clk, output reg q, output reg qb);
  initial begin q = 0; qb = 1; end
  always @(posedge clk) begin
    if (qb) begin q <= #2 1'b1; qb <= #3 1'b0; end
    else begin q <= #3 1'b0; qb <= #2 1'b1; end
  end
endmodule
module top;
  reg clk = 0;
  always begin #10 clk = 1; #10 clk = 0; end
  wire q0, q1, q2, q3, qb0, qb1, qb2, qb3;
  dff_stage s0(clk, q0, qb0);
  dff_stage s1(qb0, q1, qb1);
  dff_stage s2(qb1, q2, qb2);
  dff_stage s3(qb2, q3, qb3);
  initial begin
    $dumpfile("ripple_counter.vcd");
    $dumpvars(0, clk, q0, q1, q2, q3);
    #400 $finish;
  end
endmodule
