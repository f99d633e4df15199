#pragma once

#include "cloud/model/cloud_envelope.h"
#include "cloud/model/cloud_record.h"

// The plan list (every plan number strict) and one plan's details (lenient numbers).
namespace cloud_goods_model {
using Data = CloudPlanRecord<PlanColumn::goods>;
}
namespace cloud_goods_details_model {
using Data = CloudPlanRecord<PlanColumn::goodsDetails>;
// The lenient number conversion of the details.
inline CloudRecord::Num _asNum(const Json &value)
{
    return CloudRecord::_asNum(value);
}
} // namespace cloud_goods_details_model

// "data" absent (not empty) when the answer has none.
using CloudGoodsModel = CloudEnvelope<"CloudGoodsModel", CloudEnvelopeBody::RecordList<cloud_goods_model::Data>>;

// Never throws: data from an object, or from the first element of a list when it is one.
using CloudGoodsDetailsModel = CloudEnvelope<"CloudGoodsDetailsModel",
                                             CloudEnvelopeBody::LenientRecord<cloud_goods_details_model::Data, true>,
                                             CloudEnvelopeFields::Lenient>;

// The benefit lines of a plan's HTML-like description: split at <br> tags (lower case, with or
// without the slash), "&#x2714;" shown as a check mark, trimmed, only lines that start with one
// of the circled digits 1 to 9.
std::vector<std::string> parsedContentList(const std::optional<std::string> &content);
inline std::vector<std::string> parsedContentList(const cloud_goods_model::Data &plan)
{
    return parsedContentList(plan.content);
}
