#pragma once

#include "view/view.h"

#include "ui_updaterviewbase.h"

#include <QMainWindow>

/// The main window's form "UpdaterClass" (updaterviewbase.ui) on a QMainWindow with the View mixin. The
/// form's widgets are public members of `ui`: the main presenter sets the schedule and date labels and
/// uses the product list, the file name, the Stop button and the report link directly.
///
/// The window has a fixed size of 640 x 462 pixels. GUI thread only.
class UpdaterViewBase : public QMainWindow, public View {
    Q_OBJECT
public:
    explicit UpdaterViewBase(QWidget* parent = nullptr);
    ~UpdaterViewBase() override;

    Ui::UpdaterClass ui;
};
