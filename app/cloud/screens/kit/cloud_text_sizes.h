#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The cloud screens' own text sizes (singleton `CloudType`), for the few places whose size sits
// between two steps of the theme's type scale; every other cloud text takes a theme text style.
// Each size already carries the user's text scale, like the theme's styles.
class CloudTextSizes : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CloudType)
    QML_SINGLETON
    // A secondary line under a title: subtitles, order lines, a struck-out price, counts.
    Q_PROPERTY(qreal note READ note NOTIFY changed)
    // An amount of money in a list or a confirmation, and the plan badge's mark.
    Q_PROPERTY(qreal amount READ amount NOTIFY changed)
    // The title of a cloud page, sheet or plan card.
    Q_PROPERTY(qreal title READ title NOTIFY changed)
    // A plan's name on its details page and its starting price on the card.
    Q_PROPERTY(qreal headline READ headline NOTIFY changed)
    // The title of a sign-in step and the payable price.
    Q_PROPERTY(qreal heading READ heading NOTIFY changed)

public:
    static constexpr double kNote = 13;
    static constexpr double kAmount = 15;
    static constexpr double kTitle = 17;
    static constexpr double kHeadline = 18;
    static constexpr double kHeading = 20;

    static CloudTextSizes *instance();
    static CloudTextSizes *create(QQmlEngine *, QJSEngine *);

    qreal note() const { return kNote * scale(); }
    qreal amount() const { return kAmount * scale(); }
    qreal title() const { return kTitle * scale(); }
    qreal headline() const { return kHeadline * scale(); }
    qreal heading() const { return kHeading * scale(); }

signals:
    void changed();

private:
    explicit CloudTextSizes(QObject *parent);
    static qreal scale();
};
