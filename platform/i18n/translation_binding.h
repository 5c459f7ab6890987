#pragma once
// Where the platform's InitTranslation hands over what it found out.
#include <memory>

#include "platform/i18n/text_domain.h"

// Makes `domain` the one the lookups use and this thread the one on which
// resource texts are translated.
void BindTranslation(std::unique_ptr<TextDomain> domain);
