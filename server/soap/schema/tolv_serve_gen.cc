/*
** Compiles the per-operation serve functions that soapcpp2 generates from
** tolv.h (soapServer.cpp in the build tree), unedited. Its own request
** dispatcher is not used: zsoap_dispatch (soap_dispatch.cc) replaces it.
*/
#include "soapServer.cpp"
