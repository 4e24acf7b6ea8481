/*
 * Fills the registry with one object per served class. The registry keeps one class per id, so two
 * lines with the same id would leave only the later one. Apart from that, the order of the lines
 * has no effect.
 */
#include "qtx2host/lib/HostClasses.h"

#include <memory>

#include "marncomm/source/MCTypes.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx2host/lib/ConfigClasses.h"
#include "qtx2host/lib/DaqClasses.h"
#include "qtx2host/lib/HostClass.h"
#include "qtx2host/lib/InfoClasses.h"
#include "qtx2host/lib/LoginClasses.h"
#include "qtx2host/lib/PointListClass.h"
#include "qtx2host/lib/SupervisorClass.h"
#include "qtx2host/lib/TriggerClasses.h"

void registerHostClasses(HostClassRegistry& classes, HostState&)
{
    classes.add(std::make_unique<ConnectionHostClass>());
    classes.add(std::make_unique<IdentityHostClass>());

    classes.add(std::make_unique<SupervisorHostClass>());

    classes.add(std::make_unique<HostCfgHostClass>());
    classes.add(std::make_unique<AttnCfgHostClass>());
    classes.add(std::make_unique<SweepCfgHostClass>());
    classes.add(std::make_unique<ArcCfgHostClass>());
    classes.add(std::make_unique<AvgExCfgHostClass>());
    classes.add(std::make_unique<StdCfgHostClass>());
    classes.add(std::make_unique<TdCfgHostClass>());

    using Inst = DaqHostClass::Instance;
    // This class gives a second way into the queues of the single-instance classes below: its
    // instance 2 and instance 1 of e_qtxclsStdDAQ both name SimQueue::Tracking. The receiver is
    // told the queue and the link but not the class, so both ways work on the same data. An
    // instance added here must also be accepted by isDataInstance in DaqClasses.cpp before a
    // client can select it as active.
    classes.add(std::make_unique<DaqHostClass>(
        e_mcclsDAQ, std::vector<Inst>{{2, SimQueue::Tracking}, {3, SimQueue::Sweep}, {5, SimQueue::Td}}));
    classes.add(std::make_unique<DaqHostClass>(e_qtxclsStdDAQ, std::vector<Inst>{{1, SimQueue::Tracking}}));
    classes.add(std::make_unique<DaqHostClass>(e_qtxclsSweepDAQ, std::vector<Inst>{{1, SimQueue::Sweep}}));
    classes.add(std::make_unique<DaqHostClass>(e_qtxclsTdDAQ, std::vector<Inst>{{1, SimQueue::Td}}));
    // The arc queue is reachable only through this class, as the generic one above has no instance
    // for it.
    classes.add(std::make_unique<DaqHostClass>(e_qtxclsArcDAQ, std::vector<Inst>{{1, SimQueue::Arc}}));

    classes.add(std::make_unique<TriggerHostClass>(e_qtxclsThresholdTrigger, 3));
    classes.add(std::make_unique<TriggerHostClass>(e_qtxclsWaferTrigger, 1));
    classes.add(std::make_unique<TriggerHostClass>(e_qtxclsStepTrigger, 1));

    classes.add(std::make_unique<ComponentInfoHostClass>());
    classes.add(std::make_unique<FeatureHostClass>());
    classes.add(std::make_unique<DebugHostClass>());
    classes.add(std::make_unique<PointListHostClass>());
}
