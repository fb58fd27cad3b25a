#pragma once
// The manifold viewer's window: the scene view above, the point-size slider,
// the background switch, the three file boxes and the OK and Quit buttons.
// It only binds the controls to the scene, the navigator and the loader.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "error_reporter.h"
#include "navigation.h"
#include "scene.h"

class QLineEdit;
namespace Ui {
class TFrmLoomshell;
}

namespace suite::loomshell {

class SceneView;

class TFrmLoomshell : public QWidget {
  Q_OBJECT

 public:
  explicit TFrmLoomshell(QWidget* parent = nullptr);
  ~TFrmLoomshell() override;

  // Errors are shown through `reporter` (not owned) instead of a message box.
  void SetErrorReporter(ErrorReporter* reporter);
  // Asks for a file to open; an empty result means the user cancelled.
  using FileChooser =
      std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;
  void SetFileChooser(FileChooser chooser);

  Scene& GetScene() { return scene_; }
  Navigator& GetNavigator() { return navigator_; }
  SceneView* Viewer() const;

 public slots:
  void BtOKClick();
  void BtQuitClick();
  void BtDataPointsClick();
  void BtWPhiClick();
  void BtXMLClick();
  void TrackBar1Change(int position);
  void RadioBackground1Change();
  void RadioBackground2Change();

 private:
  // Runs a handler; whatever it throws is shown and the program goes on.
  template <class F>
  void Guarded(F&& handler);
  void ChooseInto(QLineEdit* edit, const QString& caption, const QString& filter);
  // Both buttons' change events end here, so the background follows the
  // checked button whichever event comes last.
  void ApplyCheckedBackground();

  std::unique_ptr<Ui::TFrmLoomshell> ui_;
  Scene scene_;
  Navigator navigator_{scene_.camera};
  MessageBoxReporter boxReporter_{this};
  ErrorReporter* reporter_ = &boxReporter_;
  FileChooser chooser_;
  QString dataPointsCaption_, wphiCaption_, xmlCaption_;
};

}  // namespace suite::loomshell
