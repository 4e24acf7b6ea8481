// What a user sees of a page or a sheet, checked as rendered: each label, check box and radio button shows its
// whole text inside the page and overlaps no other, and each tab of a sheet shows its whole caption without
// scroll arrows at the size the sheet has.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <string>
#include <vector>

namespace layoutcheck {

inline QString shownText(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->pixmap().isNull() ? label->text() : QString();
    if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr)
        return static_cast<QAbstractButton*>(w)->text();
    return {};
}

// What a label that wraps its text needs to show all of it at its width: the height of the wrapped lines, and
// the width of its widest line, which a word longer than the label (a file name, a folder) makes wider than the
// label's own: the label's contents plus its frame.
inline QSize wrappedNeed(QLabel* label)
{
    const QRect inside = label->contentsRect();
    const int frame = label->width() - inside.width();
    const QRect lines = label->fontMetrics().boundingRect(
        QRect(0, 0, inside.width(), 1 << 20), static_cast<int>(label->alignment()) | Qt::TextWordWrap,
        label->text());
    return QSize(lines.width() + frame, label->heightForWidth(label->width()));
}

// The faults of one rendered page, each naming the page and the texts.
inline std::vector<std::string> pageFaults(const std::string& name, QWidget* page)
{
    std::vector<QWidget*> texts;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisibleTo(page) && !shownText(w).trimmed().isEmpty())
            texts.push_back(w);
    std::vector<std::string> faults;
    auto quote = [](QWidget* w) { return "\"" + shownText(w).simplified().toStdString() + "\""; };
    std::vector<QRect> rects;
    for (QWidget* w : texts) {
        const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
        rects.push_back(r);
        auto* label = qobject_cast<QLabel*>(w);
        const QSize need = label != nullptr && label->wordWrap() ? wrappedNeed(label) : w->sizeHint();
        if (need.width() > w->width() || need.height() > w->height())
            faults.push_back(name + ": " + quote(w) + " clipped: needs " + std::to_string(need.width()) +
                             "x" + std::to_string(need.height()) + ", has " + std::to_string(w->width()) +
                             "x" + std::to_string(w->height()));
        if (!page->rect().contains(r))
            faults.push_back(name + ": " + quote(w) + " leaves the page");
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (rects[i].intersects(rects[j]))
                faults.push_back(name + ": " + quote(texts[i]) + " overlaps " + quote(texts[j]));
    return faults;
}

// The faults of a sheet's tabs at the sheet's present size: a tab cut by the bar's end (or scrolled out of it)
// and a bar narrower than its tabs (scroll arrows, captions shortened).
inline std::vector<std::string> tabFaults(const std::string& name, QWidget* sheet)
{
    auto* tabs = sheet->findChild<QTabWidget*>();
    if (tabs == nullptr)
        return {name + ": no tabs"};
    std::vector<std::string> faults;
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        if (!bar->rect().contains(r))
            faults.push_back(name + ": tab \"" + bar->tabText(i).toStdString() + "\" shows only in part (" +
                             std::to_string(r.left()) + ".." + std::to_string(r.right()) + " of 0.." +
                             std::to_string(bar->width() - 1) + ")");
    }
    if (bar->sizeHint().width() > bar->width())
        faults.push_back(name + ": the tabs need " + std::to_string(bar->sizeHint().width()) +
                         " px, the bar has " + std::to_string(bar->width()));
    return faults;
}

}  // namespace layoutcheck
