/*
 * Draws the 64-bit hash seed from the system's random generator.
 */
#include "analysis/fingerprint.h"

#include <QRandomGenerator>

namespace analysis {

quint64 makeFingerprintSeed()
{
    return QRandomGenerator::system()->generate64();
}

}  // namespace analysis
