/*
 * Builds the modal about box in two stages. The constructor creates the labels, some of them still
 * empty, arranges them beside the icon with the OK button below, and calls load() last. load()
 * completes the texts, then fixes the label widths, the box size and its place on the screen, in
 * that order, since each depends on the one before. The widgets belong to the dialog through Qt's
 * parent ownership, so nothing is deleted by hand.
 */
#include "about_form.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "icon.h"
#include "twips.h"

namespace shoalrun {

namespace {

// Plain text keeps Qt from reading characters such as < as markup. With word wrap the label's
// height follows from its width, which load() sets.
QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

About_form::About_form(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("About Shoalrun96"));
    setModal(true);

    picIcon = new QLabel(this);
    picIcon->setPixmap(programPixmap(48));
    picIcon->setFixedSize(48, 48);
    l_intro = wrappedLabel(
        QStringLiteral("Shoalrun96 is a sediment transport model for continental shelf "
                       "conditions. It is described by its authors in following publication:"),
        this);
    // Left empty here, as is l_interface1; load() fills both in.
    l_reference = wrappedLabel(QString(), this);
    l_warning = wrappedLabel(
        QStringLiteral("The user should be familiar with the equations used and their limitations. "),
        this);
    l_units = wrappedLabel(QStringLiteral("All values are in SI units, except the grain-size input "
                                          "(in the present interface), which is in mm."),
                           this);
    l_interface1 = wrappedLabel(QString(), this);
    l_interface2 = wrappedLabel(
        QStringLiteral("It does not run the model directly, but it prepares the INDATA file, then "
                       "it executes the batch-mode program of Shoalrun (SHRBAT), and finally it "
                       "displays the content of the output files."),
        this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    // Enter presses OK as the default button; Esc closes the box as well.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->setSpacing(twipsToPixelsY(150));
    // The order of this list is the order from top to bottom.
    for (QLabel* label : {l_intro, l_reference, l_warning, l_units, l_interface1, l_interface2})
        text->addWidget(label);
    auto* top = new QHBoxLayout;
    top->addWidget(picIcon, 0, Qt::AlignTop);
    top->addSpacing(twipsToPixelsX(240));
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    // The stretch takes up the free width and so pushes OK to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(twipsToPixelsX(240), twipsToPixelsY(240), twipsToPixelsX(240),
                               twipsToPixelsY(240));
    layout->addLayout(top);
    layout->addSpacing(twipsToPixelsY(150));
    layout->addLayout(buttons);

    load();
}

void About_form::load() {
    // windowTitle() returns a copy; replace() changes that copy, which is then set again. A text
    // without "96" passes unchanged, so the replacement does no harm if repeated.
    setWindowTitle(windowTitle().replace(QStringLiteral("96"), QStringLiteral("92")));
    l_intro->setText(l_intro->text().replace(QStringLiteral("96"), QStringLiteral("92")));
    l_reference->setText(QStringLiteral(
        "The Shoalrun developers: Shoalrun92, a sediment transport model for continental shelf "
        "conditions. Model description, methods and sources: docs/model.md, shipped with this "
        "program."));
    l_interface1->setText(QStringLiteral(
        "This interface to the model was written by the Shoalrun developers."));

    // A fixed border: the box keeps the size its texts need at this width.
    for (QLabel* label : {l_intro, l_reference, l_warning, l_units, l_interface1, l_interface2})
        label->setFixedWidth(twipsToPixelsX(5400));
    // Taken after the texts and widths are set, as the hint depends on how the lines wrap.
    setFixedSize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Subtracting the box's own centre turns a centre point into a top left corner: with the
        // area centred at (960, 520), a box of 400 by 300 has its centre at (199, 149) and goes to
        // (761, 371).
        move(area.center() - rect().center());
    }
}

}  // namespace shoalrun
