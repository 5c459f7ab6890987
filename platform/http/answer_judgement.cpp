#include "platform/http/answer_judgement.h"

Verdict Judge(const AnswerHead& head) {
  const int code = head.code;
  const std::string* location = head.headers.Find("Location");
  // Redirects are never followed: there is nothing the wizard could check
  // about the place they lead to.
  if ((code >= 300 && code <= 399 && code != 304) || (location && !location->empty()))
    return Verdict::kReject;
  if (code == 204) return Verdict::kNoBody;
  if (code >= 200 && code <= 299) return Verdict::kStoreBody;
  return Verdict::kReject;
}
