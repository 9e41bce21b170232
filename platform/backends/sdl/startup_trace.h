// Start-up time, for measuring it (bench/measure-cpu.sh): with MRWUZZEL_TRACE_STARTUP set
// in the environment, the first present of the window prints one line on stderr.
#pragma once

// Called by TSdlBackend::Present after every present; does its work only once.
void TraceFirstPresent();
