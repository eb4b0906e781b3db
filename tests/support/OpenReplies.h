#pragma once

#include "utilities/NetworkAccess.h"

#include <QNetworkReply>
#include <QObject>
#include <algorithm>

// The replies among owner's children that have not finished. A request shows here from the moment it is
// made, with no wait for the network, so a request not made is known at once. The app's replies are
// children of its network manager, unless their client takes them as its own.
inline int openRepliesOf(const QObject& owner = NetworkAccess::manager()) {
    const auto replies = owner.findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
    return int(std::count_if(replies.begin(), replies.end(),
                             [](const QNetworkReply* reply) { return !reply->isFinished(); }));
}
