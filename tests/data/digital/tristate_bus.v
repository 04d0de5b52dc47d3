// The network of tristate_bus.ckt: two tri-state buffers on one wire, rise 2 ns, fall
// 3 ns, turn-off 4 ns (equally strong: both driving different levels gives x).
`timescale 1ns/1ps
module top;
  reg a = 0, b = 0, en1 = 0, en2 = 0;
  wire bus;
  bufif1 #(2, 3, 4) u1(bus, a, en1);
  bufif1 #(2, 3, 4) u2(bus, b, en2);
  initial begin
    $dumpfile("tristate_bus.vcd");
    $dumpvars(0, bus);
    #20 {a, b, en1, en2} = 4'b1010;
    #20 {a, b, en1, en2} = 4'b0010;
    #20 {a, b, en1, en2} = 4'b0101;
    #20 {a, b, en1, en2} = 4'b1101;
    #20 {a, b, en1, en2} = 4'b1011;
    #20 {a, b, en1, en2} = 4'b0111;
    #20 {a, b, en1, en2} = 4'b0100;
    #20 {a, b, en1, en2} = 4'b1110;
    #40 $finish;
  end
endmodule
