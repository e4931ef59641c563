#pragma once

// The connection wait of the programs that do one job with the driver and end (vornutils and
// "VORN Calibrate"): after HXApiOpen, about 3 s: 302 looks at the connection, 10 ms apart, each
// after the pending events of the calling thread. True once connected.
bool WaitForDriverConnection();
