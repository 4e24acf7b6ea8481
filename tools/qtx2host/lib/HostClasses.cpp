#include "qtx2host/lib/HostClasses.h"

#include <memory>

#include "qtx2host/lib/HostClass.h"
#include "qtx2host/lib/LoginClasses.h"

void registerHostClasses(HostClassRegistry& classes, HostState&)
{
    classes.add(std::make_unique<ConnectionHostClass>());
    classes.add(std::make_unique<IdentityHostClass>());
}
