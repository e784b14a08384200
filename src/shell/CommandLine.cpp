/*
 * The first argument alone decides the route; later ones reach only the hand-off list, and an
 * empty list leaves both destinations unset.
 */
#include "CommandLine.h"

namespace tarvonel {

CommandLineRoute routeCommandLine(const QStringList& arguments)
{
    CommandLineRoute route;
    route.handOff = arguments;
    if (arguments.isEmpty())
        return route;
    if (arguments.first().endsWith(QLatin1String(".ovn"), Qt::CaseSensitive))
        route.cardPath = arguments.first();
    else
        route.openEncryption = true;
    return route;
}

} // namespace tarvonel
