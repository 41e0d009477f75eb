/*
** The schema of soap_baseline: empty, since the canned peer reads no XML;
** soapcpp2 makes the engine callbacks (faults, header) from it.
*/
