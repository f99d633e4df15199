#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariantList>

// Calls a QML callback with values, converted through the object's engine (plain values without
// one). Nothing happens when the callback is not a function.
void callJs(const QObject *owner, const QJSValue &callback, const QVariantList &values);
