#pragma once
// What a fetch does with an answer, decided by its status and headers.
#include "platform/http/answer_reader.h"

enum class Verdict {
  kStoreBody,  // 2xx: the body goes to the destination
  kNoBody,     // 204: nothing is read
  kReject,     // redirects, "Location", 401/407 and the rest: the body is
               // read and thrown away, and the fetch fails with the status line
};

Verdict Judge(const AnswerHead& head);
