// A shared object for the dynamic-library tests: one export with a known answer.
extern "C" int ZelTestAnswer() { return 42; }
