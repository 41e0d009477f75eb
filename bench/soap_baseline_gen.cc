// Compiles the peer schema's generated code (namespace vqbase) for
// bench_soap_layer, unedited.
#include "vqbaseC.cpp"
#include "vqbaseServer.cpp"
