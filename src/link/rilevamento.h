#pragma once
// Detection of the ports and of the interface on a port, through a test
// port of its own (never open together with the main port on one device).
#include <QString>

namespace ztr {

// The test port can be opened and closed again on the device.
bool PortaDisponibile(const QString &dispositivo);

// Up to 4 "&IC" queries, one second each; true as soon as the first six
// characters of an answer are "VELMOR".
bool ProvaInterfaccia(const QString &dispositivo);

} // namespace ztr
