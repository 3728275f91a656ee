/*
 * Implements the shared handle behind PageObject: either the current-document marker or the id and
 * token of an entry in the page's table. Copies share one handle, whose destructor posts the
 * release script when the last copy goes.
 */
#include "page/page_object.h"

#include "page/page_call.h"
#include "page/page_connection.h"

#include <QJsonObject>

namespace examdesk {

struct PageObject::Handle {
    std::shared_ptr<const PageConnection> connection;
    bool current_document = false;
    double id = 0;
    QString token;

    ~Handle() {
        // The marker was never in the page's table, so only real entries are released; connection
        // is never null here, since both makers take it from a non-empty source.
        if (!current_document) connection->Post(PageCall::ReleaseScript(id, token));
    }
};

PageObject PageObject::CurrentDocument(std::shared_ptr<const PageConnection> connection) {
    if (!connection) return {};
    auto handle = std::make_shared<Handle>();
    handle->connection = std::move(connection);
    handle->current_document = true;
    return PageObject(std::move(handle));
}

PageObject PageObject::FromAnswer(const PageObject& origin, const QVariant& answer) {
    // Only a map with a numeric $ref and a string $tok counts, e.g. {"$ref": 7, "$tok": <text>};
    // the new handle shares origin's connection, so it is called through the same page.
    if (origin.IsEmpty() || answer.typeId() != QMetaType::QVariantMap) return {};
    const QVariantMap fields = answer.toMap();
    const QVariant id = fields.value(PageCall::kIdKey);
    const QVariant token = fields.value(PageCall::kTokenKey);
    if (!id.canConvert<double>() || token.typeId() != QMetaType::QString) return {};
    auto handle = std::make_shared<Handle>();
    handle->connection = origin.handle_->connection;
    handle->id = id.toDouble();
    handle->token = token.toString();
    return PageObject(std::move(handle));
}

bool PageObject::IsCurrentDocument() const { return handle_ && handle_->current_document; }

const PageConnection* PageObject::Connection() const { return handle_ ? handle_->connection.get() : nullptr; }

QJsonValue PageObject::ToScriptArgument() const {
    if (!handle_) return QJsonValue(QJsonValue::Null);
    if (handle_->current_document) return QJsonObject{{PageCall::kDocumentKey, true}};
    return QJsonObject{{PageCall::kIdKey, handle_->id}, {PageCall::kTokenKey, handle_->token}};
}

}  // namespace examdesk
