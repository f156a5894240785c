/*
 * Builds the Avatar Image menu and carries out its commands. Each command makes its change inside
 * history().apply under a caption naming it, so it is undone as one step. Slicing, generating and
 * clearing then tell the host whether the avatar commands should be enabled. The "Apply Filter"
 * submenu is built from the filter table, and each of its items goes through runFilter, which runs
 * the filter's dialog on the avatar.
 */
#include "app/ui/avatar_actions.h"

#include "app/cover_commands.h"
#include "app/ui/filter_dialogs.h"
#include "designers/ui/avatar_box.h"
#include "ui/prompts.h"

#include <QMenu>

#include <algorithm>
#include <vector>

namespace corvane {

AvatarActions::AvatarActions(CommandHost& host, QMenuBar* bar) : CommandUnit(host, "AvatarActions")
{
    const QKeySequence none;
    AvatarMenu = addMenu(bar, "AvatarMenu", QStringLiteral("Avatar Image"));
    ASlice = addItem(AvatarMenu, "ASlice", QStringLiteral("Slice From Cover Photo"),
                     QKeySequence(Qt::SHIFT | Qt::Key_S), &AvatarActions::ASliceClick);
    ASlice->setEnabled(false);
    ALoadFromFile = addItem(AvatarMenu, "ALoadFromFile", QStringLiteral("Generate From File"),
                            QKeySequence(Qt::SHIFT | Qt::Key_G), &AvatarActions::ALoadFromFileClick);
    AvatarMenu->addSeparator();
    AClear = addItem(AvatarMenu, "AClear", QStringLiteral("Clear"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                     &AvatarActions::AClearClick);
    AvatarMenu->addSeparator();
    AFlipVertical = addItem(AvatarMenu, "AFlipVertical", QStringLiteral("Flip Vertical"), none,
                            &AvatarActions::AFlipVerticalClick);
    AFlipHorizontal = addItem(AvatarMenu, "AFlipHorizontal", QStringLiteral("Flip Horizontal"), none,
                              &AvatarActions::AFlipHorizontalClick);
    AvatarMenu->addSeparator();
    ARotateCW = addItem(AvatarMenu, "ARotateCW", QStringLiteral("Rotate 90° Clockwise"), none,
                        &AvatarActions::ARotateCWClick);
    ARotateCCW = addItem(AvatarMenu, "ARotateCCW", QStringLiteral("Rotate 90° Counter-Clockwise"), none,
                         &AvatarActions::ARotateCCWClick);
    AvatarMenu->addSeparator();
    AvatarFilters = addMenu(AvatarMenu, "AvatarFilters", QStringLiteral("Apply Filter"));
    // In the avatar's places of the filter table.
    std::vector<const FilterInfo*> filters;
    for (const FilterInfo& f : filterTable())
        filters.push_back(&f);
    std::ranges::sort(filters, {}, &FilterInfo::avatarPlace);
    for (const FilterInfo* f : filters) {
        const QString caption = QString::fromLatin1(f->caption);
        // The item's object name is "A" followed by its caption, and it gets no icon; onTriggered
        // runs it through runCommand, so a failing filter is reported to the user.
        QAction* a = addItem(AvatarFilters, (QStringLiteral("A") + caption).toLatin1().constData(), caption, none, false);
        onTriggered(a, [this, kind = f->kind] { runFilter(kind); });
        // A separator after a filter marks the end of its group in the submenu.
        if (f->separatorAfter)
            AvatarFilters->addSeparator();
    }
    ARestore = addItem(AvatarMenu, "ARestore", QStringLiteral("Remove All Filters"), none,
                       &AvatarActions::ARestoreClick);
}

void AvatarActions::ASliceClick()
{
    // The slice and the overlay redraw form one history step; only afterwards does the host enable
    // the avatar commands.
    history().apply(tr("Slice Avatar"), [&] {
        sliceAvatar(doc());
        doc().DrawPreviewOverlay();
    });
    m_host.EnableAvatarCommands(true);
}

void AvatarActions::ALoadFromFileClick()
{
    // The box learns whether the layout's avatar is round before it opens. The picture is taken at
    // the layout's avatar size only when the dialog returns kModalOk, so a cancel leaves document
    // and history untouched.
    m_host.AvatarBox->setRound(doc().layout().roundAvatar);
    if (prompts().runDialog(m_host.AvatarBox) != kModalOk)
        return;
    const Bitmap picture = m_host.AvatarBox->avatar(doc().layout().avatarSize());
    history().apply(tr("Generate Avatar"), [&] { avatarFromPicture(doc(), picture); });
    m_host.EnableAvatarCommands(true);
}

void AvatarActions::AClearClick()
{
    history().apply(tr("Clear Avatar"), [&] { clearAvatarImage(doc()); });
    // With the avatar cleared, the host disables the avatar commands.
    m_host.EnableAvatarCommands(false);
}

void AvatarActions::AFlipVerticalClick()
{
    history().apply(tr("Flip Avatar Vertically"), [&] { turnAvatar(doc(), Turn::FlipVertical); });
}

void AvatarActions::AFlipHorizontalClick()
{
    history().apply(tr("Flip Avatar Horizontally"), [&] { turnAvatar(doc(), Turn::FlipHorizontal); });
}

void AvatarActions::ARotateCWClick()
{
    history().apply(tr("Rotate Avatar Clockwise"), [&] { turnAvatar(doc(), Turn::Clockwise); });
}

void AvatarActions::ARotateCCWClick()
{
    history().apply(tr("Rotate Avatar Counter-Clockwise"), [&] { turnAvatar(doc(), Turn::CounterClockwise); });
}

void AvatarActions::runFilter(FilterKind kind)
{
    // The caption is the filter's caption picked by kind plus "Avatar", e.g. "Blur Avatar"; unlike
    // the other commands, the change returns runFilter's result to history().apply.
    history().apply(tr("%1 Avatar").arg(filterCaptions().at(int(kind))),
                    [&] { return FilterDialogs::of(window()).runFilter(doc(), FilterTarget::Avatar, kind); });
}

// These slots run the same filters as the submenu items.
void AvatarActions::AGrayscaleClick() { runFilter(FilterKind::Grayscale); }
void AvatarActions::ANegativeClick() { runFilter(FilterKind::Negative); }
void AvatarActions::ABlurClick() { runFilter(FilterKind::Blur); }
void AvatarActions::ASmoothClick() { runFilter(FilterKind::Smooth); }
void AvatarActions::ASharpenClick() { runFilter(FilterKind::Sharpen); }
void AvatarActions::AMedianClick() { runFilter(FilterKind::Median); }
void AvatarActions::AEmbossClick() { runFilter(FilterKind::Emboss); }
void AvatarActions::APixelateClick() { runFilter(FilterKind::Pixelate); }
void AvatarActions::AContourClick() { runFilter(FilterKind::Contour); }

void AvatarActions::ARestoreClick()
{
    history().apply(tr("Remove All Avatar Filters"), [&] { restoreAvatar(doc()); });
}

} // namespace corvane
