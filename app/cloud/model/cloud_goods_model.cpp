#include "cloud_goods_model.h"

#include <QRegularExpression>
#include <QString>

using namespace CloudRecord;

CloudGoodsModel CloudGoodsModel::fromJson(const Json &json)
{
    const Json &o = object(json, "CloudGoodsModel");
    CloudGoodsModel m;
    m.status = text(o, "status");
    m.message = text(o, "message");
    if (const Json *data = find(o, "data"))
        m.data = strictList<cloud_goods_model::Data>(*data, "data", &cloud_goods_model::Data::fromJson);
    m.error = value(o, "error");
    return m;
}

Json CloudGoodsModel::toJson() const
{
    Json o = Json::object();
    o["status"] = write(status);
    o["message"] = write(message);
    if (data) {
        Json list = Json::array();
        for (const auto &plan : *data)
            list.push_back(plan.toJson());
        o["data"] = std::move(list);
    }
    o["error"] = write(error);
    return o;
}

CloudGoodsDetailsModel CloudGoodsDetailsModel::fromJson(const Json &json)
{
    const Json &o = objectOrEmpty(json);
    CloudGoodsDetailsModel m;
    m.status = asText(o, "status");
    m.message = asText(o, "message");
    if (const Json *data = find(o, "data")) {
        if (data->is_object())
            m.data = cloud_goods_details_model::Data::fromJson(*data);
        else if (data->is_array() && !data->empty() && data->front().is_object())
            m.data = cloud_goods_details_model::Data::fromJson(data->front());
    }
    m.error = value(o, "error");
    return m;
}

Json CloudGoodsDetailsModel::toJson() const
{
    Json o = Json::object();
    o["status"] = write(status);
    o["message"] = write(message);
    if (data)
        o["data"] = data->toJson();
    o["error"] = write(error);
    return o;
}

std::vector<std::string> parsedContentList(const std::optional<std::string> &content)
{
    if (!content || content->empty())
        return {};
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>"));
    static const QRegularExpression circled(QStringLiteral("^[①②③④⑤⑥⑦⑧⑨]"));
    QString text = QString::fromStdString(*content);
    text.remove(QChar('\n'));
    text.replace(br, QStringLiteral("\n"));
    text.replace(QStringLiteral("&#x2714;"), QStringLiteral("✅"));
    std::vector<std::string> lines;
    for (const QString &piece : text.split(QChar('\n'))) {
        const QString line = piece.trimmed();
        if (!line.isEmpty() && circled.match(line).hasMatch())
            lines.push_back(line.toStdString());
    }
    return lines;
}
