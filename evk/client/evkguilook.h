#pragma once

// The look shared by the framework's windows and the windows of programs built on it.

#include <QColor>
#include <QString>

inline const QColor readOnlyBackgroundColour(230, 230, 230);
inline const char* const readOnlyBackgroundSheet = "background-color: rgb(230, 230, 230);";
inline const QColor writeableBackgroundColour(255, 255, 255);
inline const char* const writeableBackgroundSheet = "background-color: rgb(255, 255, 255);";
inline const QColor verydarkblue(0, 46, 91);
inline const QColor lightblue(175, 202, 247);
inline const QColor midblue(0, 85, 127);
inline const QColor qt3tomato2(238, 92, 66);

inline const QString evkListViewStyle = QStringLiteral(
    "QListView {    show-decoration-selected: 1; /* make the selection span the entire width of the view */}"
    "QListView::item:!selected { color: rgb(0,46,91); background-color: white;    }"
    "QListView::item:selected:!active { color: white; background-color: gray;    }"
    "QListView::item:selected:active { color: rgb(0,46,91); background-color: rgb(231,231,231);    }");
inline const QString evkTreeWidgetStyle = QString(evkListViewStyle).replace(QStringLiteral("QListView"), QStringLiteral("QTreeWidget"));
inline const QString evkTableWidgetStyle = QString(evkListViewStyle).replace(QStringLiteral("QListView"), QStringLiteral("QTableWidget"));
