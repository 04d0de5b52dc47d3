#pragma once
// An RC low-pass whose resistor the optimizer sets for a -3 dB point at 1 kHz, and the
// set-up in the circuit file's [Optimize] form (Format 6 writes the applied value with six
// digits).

namespace qv::test {

inline constexpr char kOptimizerRcLowPass[] =
    "RC low-pass\nV1 IN 0 AC 1\nR1 IN OUT 5K\nC1 OUT 0 100N\n.AC DEC 20 100 10K\n.PRINT AC DB(V(OUT))\n"
    ".OPTIONS NUMDGT=10\n.END\n";

inline constexpr char kOptimizerSetup[] =
    "[Optimize]\r\nFormat=6\r\n\r\n"
    "[Optimize]\r\nAnalysis=AC\r\nFind[0]=R1\r\nLow[0]=100\r\nHigh[0]=10K\r\n"
    "That[0]=Equates\r\nFunction[0]=Y_LEVEL(DB(V(OUT)),1,1,1K)\r\nTo[0]=-3.0102999566\r\n"
    "Method=Standard_Powell\r\nUpdate_Plot=False\r\n";

}  // namespace qv::test
