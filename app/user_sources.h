#pragma once
// User sources play a waveform of a user waveform file (.USR): the source's FILE names
// the file and its EXPRESSION the waveform's label. The waveform is read at the start of
// every run branch (a file changed between runs is seen) and sampled over the run's
// variable (time, frequency); it repeats after its end as the source's REPEAT says
// (negative: for ever; n: until the n-th end, then the last value is held).
namespace qv {

// Reads every user source's waveform again and starts its playing anew (each branch).
void BeginUserSourceBranch();
// Forgets the loaded waveforms (their devices go with the compiled circuit).
void ForgetUserSourceWaveforms();
// Installs the device models' user-source value.
void InstallUserSources();

}  // namespace qv
