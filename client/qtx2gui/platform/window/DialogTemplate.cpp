/*
 * Keeps dialog builders by template id and runs them on request, either on a caller's dialog or on
 * a temporary one to learn caption and size. Measured results are cached until the id is
 * registered again. One mutex guards both maps.
 */
#include "qtx2gui/platform/window/DialogTemplate.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QDialog>

#include <map>
#include <mutex>

namespace {

struct Templates {
    std::mutex mutex;
    std::map<UINT, DialogBuilder> builders;
    std::map<UINT, DialogTemplateInfo> infos;
};

// Created on first use, so static registrars in other source files can run in whatever order.
Templates& templates()
{
    static Templates* t = new Templates;  // filled by static registrars; lives to the end
    return *t;
}

DialogBuilder builderOf(UINT id)
{
    Templates& t = templates();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.builders.find(id);
    return it == t.builders.end() ? nullptr : it->second;
}

}  // namespace

void RegisterDialogTemplate(UINT id, DialogBuilder builder)
{
    Templates& t = templates();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.builders[id] = builder;
    // A new builder may give another caption or size, so the cached measurement is dropped.
    t.infos.erase(id);
}

BOOL BuildDialogTemplate(UINT id, QWidget* dialog)
{
    DialogBuilder builder = builderOf(id);
    if (builder == nullptr)
        return FALSE;
    builder(dialog);
    return TRUE;
}

DialogTemplateInfo GetDialogTemplateInfo(UINT id)
{
    {
        Templates& t = templates();
        std::lock_guard<std::mutex> lock(t.mutex);
        if (auto it = t.infos.find(id); it != t.infos.end())
            return it->second;
    }
    DialogTemplateInfo info;
    if (DialogBuilder builder = builderOf(id)) {
        // The builder runs with the mutex released, so it may itself call functions that lock it.
        QDialog scratch;
        builder(&scratch);
        info.caption = fromQ(scratch.windowTitle());
        info.width = scratch.width();
        info.height = scratch.height();
        Templates& t = templates();
        std::lock_guard<std::mutex> lock(t.mutex);
        t.infos[id] = info;
    }
    return info;
}
