#pragma once

#include <string>

#include <QString>

#include "cloud/model/cloud_invite_model.h"

// The referral page's texts and figures, computed from the service's answers so the page stays a
// thin binding.
namespace CloudReferralText {

// The decimal text of a whole number of cents as currency text, by its length: "" -> "0.00",
// "5" -> "0.05", "50" -> "0.50", "12345" -> "123.45". No thousands separators.
QString totalAmount(const QString &cents);
// A figure of the service as currency text: a whole non-negative number goes through totalAmount;
// anything else (missing, negative, fractional, not a number) shows as "0.00".
QString amountOf(const CloudRecord::Value &cents);
// A count (the invited users) as a whole number; anything that is not a number shows as "0".
QString countOf(const CloudRecord::Value &value);
// The commission rate figure as the service sent it, with "%" after it.
QString rateOf(const CloudRecord::Value &value);
// Local date and time of whole seconds since the epoch (fractions cut toward zero), 24-hour.
QString date(const CloudRecord::Value &seconds);
// The commission balance as the service reports it, as whole cents: a whole value is cents
// already, a fractional one is currency units (times 100, a half rounded away from zero);
// 0 or less gives 0.
long long normalizeTransferAmount(double balance);
// The invite code of a welfare answer: its own code text, else the newest record of `codes` with
// a non-blank code (by updated_at, else created_at, else 0; ties keep the answer's order).
std::string inviteCodeFromModel(const CloudInviteWelfareModel &model);
// The text of an answer's `error` value (a text as it is, anything else as JSON).
std::string errorText(const CloudRecord::Value &error);

} // namespace CloudReferralText
