#pragma once

// The annotation tool's single application object: the drawing settings every canvas and
// palette share, one paint window per monitor in use, the palettes, and the fan-out of the
// palette commands. All of it runs on the main thread, except paintWidgetForVORNDevice, which the
// driver's thread calls (under the stylus lock; see stylusarbitration.h).

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QTimer>

namespace vornannotate {

class QtPaintWidget;
class QtPaintWindow;
class QtPaletteWindow;

// Set to true on the windows that take contacts as mouse clicks (palettes and sub-palettes).
constexpr const char* kInteractiveWindowProperty = "vornannotateInteractiveWindow";

class ApplicationManager : public QObject
{
    Q_OBJECT
public:
    static ApplicationManager* get();

    // Program start: attributes, the quit hook, then the driver link.
    void initializeApplication();
    void deinitializeApplication();

    QColor currentColor() const { return theCurrentColor; }
    double currentLineWidth() const { return theCurrentLineWidth; }
    int currentAlpha() const { return theCurrentAlpha; }
    void setCurrentColorWithoutUpdating(const QColor& color);
    void setCurrentLineWidthWithoutUpdating(double width);
    void setCurrentAlphaWithoutUpdating(int alpha);

    // The canvas of the device's monitor; null when it has none. Driver thread, stylus lock held.
    QtPaintWidget* paintWidgetForVORNDevice(unsigned char device) const;
    QList<QtPaintWidget*> allPaintWidgets() const;
    QMap<int, QtPaintWindow*> paintWindows() const { return thePaintWindows; }
    QSet<QtPaletteWindow*> allPaletteWindows() const { return thePaletteWindows; }
    QList<QPoint> allPalettePositions() const;
    bool canUndo() const;
    bool canRedo() const;
    bool anyOpenSubpalettes() const;

    QtPaletteWindow* createPaletteWindow(unsigned id);
    unsigned firstUnusedPaletteId() const;
    void saveOpenPaletteWindowIds();
    void restorePaletteWindows(const QSet<unsigned>& ids);
    QPoint getNewPalettePosition() const;

signals:
    void currentColorChanged(QColor color);
    void currentLineWidthChanged(double width);
    void currentAlphaChanged(int alpha);
    void touchesEnabledChanged(bool enabled);
    void mouseEnabledChanged(bool enabled);
    void newDrawingOperationStarted();
    void undo();
    void redo();
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);

public slots:
    void openNewPaletteWindow(QPoint pos, Qt::Orientation orientation, int alpha);
    void onVORNConnection();
    void onVORNConfigurationChange();
    void setCurrentColor(QColor color);
    void setCurrentLineWidth(double width);
    void setCurrentAlpha(int alpha);
    void clearAll();
    void handleCanUndoChanged();
    void handleCanRedoChanged();
    void closeAllSubpalettes();

private slots:
    void aboutToQuit();
    void setupPaintWindows();

protected:
    // Follows the tool's palettes and sub-palettes as they show, hide and move.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ApplicationManager();
    // Publishes the visible palettes' and sub-palettes' rectangles to the input side.
    void publishInteractiveWindows();

    QSet<QtPaletteWindow*> thePaletteWindows;
    QMap<unsigned char, int> theDeviceMonitors;
    QMap<int, QtPaintWindow*> thePaintWindows;
    QColor theCurrentColor = Qt::blue;
    QTimer theCanUndoTimer;
    QTimer theCanRedoTimer;
    double theCurrentLineWidth = 5.0;
    int theCurrentAlpha = 204;
};

} // namespace vornannotate
