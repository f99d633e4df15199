/*
 * Turns a list of values into script arguments and calls a QML function with them.
 */
#include "js_callback.h"

#include <QJSEngine>

void callJs(const QObject *owner, const QJSValue &callback, const QVariantList &values)
{
    if (!callback.isCallable())
        return;
    QJSEngine *engine = qjsEngine(owner);
    QJSValueList args;
    // Without an engine, bool and int keep their type and other values are passed as their string
    // form.
    for (const QVariant &v : values) {
        if (engine)
            args.append(engine->toScriptValue(v));
        else if (v.typeId() == QMetaType::Bool)
            args.append(QJSValue(v.toBool()));
        else if (v.typeId() == QMetaType::Int)
            args.append(QJSValue(v.toInt()));
        else
            args.append(QJSValue(v.toString()));
    }
    QJSValue(callback).call(args);
}
