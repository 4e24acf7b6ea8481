#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <functional>
#include <map>
#include <utility>

class CCmdUI;

// What a command-routing step asks of a target: run the command, run its update handler, or
// only tell whether it has a command handler.
struct CmdRequest {
    enum Kind { Run, Update, Probe };
    Kind kind = Run;
    UINT code = 0;  // the notification code of a Run (0 for menus, accelerators and posts)
    CCmdUI* ui = nullptr;  // Update only
};

// Anything that can handle commands: windows, documents, the application. Handlers are
// registered by command id (and notification code); registering again for the same key
// replaces the earlier handler, so a derived class overrides what its base registered.
class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    using CommandHandler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI*)>;
    void onCommand(UINT id, CommandHandler handler) { onControl(id, 0, std::move(handler)); }
    void onControl(UINT id, UINT code, CommandHandler handler);
    // Update handlers of user-interface items (menu items, tool buttons, status-bar panes).
    void onUpdate(UINT id, UpdateHandler handler);

    // One routing step for `id`: TRUE when this target (or, for windows and documents, the
    // targets it routes to) handled the request.
    virtual BOOL OnCmdMsg(UINT id, CmdRequest& request);

protected:
    // This target's own handlers only.
    BOOL handleHere(UINT id, CmdRequest& request);

private:
    std::map<std::pair<UINT, UINT>, CommandHandler> commands_;
    std::map<UINT, UpdateHandler> updates_;
};

// Layer: marks the time a window, document or application handler runs. Objects closed inside a
// handler are deleted once the outermost handler has returned (deleteAfterHandlers).
class HandlerScope {
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
    static bool active();
};
// Runs `deleter` now outside any handler, else after the outermost handler has returned (from
// the event loop). GUI thread.
void deleteAfterHandlers(std::function<void()> deleter);
// Runs the deletions waiting for the handlers' end when no handler runs (the end of the program).
void flushDeferredDeletes();
