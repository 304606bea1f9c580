#include "plugin/cryptst/Digest.h"

namespace plugin::cryptst {

Status DigestStart(DigestContext* context, std::int32_t selector) noexcept {
  if (context == nullptr) return ErrNullArgument;
  context->Selector = selector;
  switch (selector) {
    case SelectorMd2:
      Md2Start(&context->Algorithm.Md2);
      return Ok;
    case SelectorMd5:
      Md5Start(&context->Algorithm.Md5);
      return Ok;
    case SelectorSha1:
      Sha1Start(&context->Algorithm.Sha1);
      return Ok;
    default:
      return ErrSelector;
  }
}

Status DigestUpdate(DigestContext* context, const std::uint8_t* data, std::uint32_t length) noexcept {
  if (context == nullptr || (data == nullptr && length != 0)) return ErrNullArgument;
  switch (context->Selector) {
    case SelectorMd2:
      Md2Update(&context->Algorithm.Md2, data, length);
      return Ok;
    case SelectorMd5:
      Md5Update(&context->Algorithm.Md5, data, length);
      return Ok;
    case SelectorSha1:
      Sha1Update(&context->Algorithm.Sha1, data, length);
      return Ok;
    default:
      return ErrSelector;
  }
}

Status DigestFinish(DigestContext* context, std::uint8_t* digest, std::uint32_t* digestLength) noexcept {
  if (context == nullptr || digest == nullptr || digestLength == nullptr) return ErrNullArgument;
  switch (context->Selector) {
    case SelectorMd2:
      *digestLength = Md2DigestLength;
      Md2Finish(digest, &context->Algorithm.Md2);
      return Ok;
    case SelectorMd5:
      *digestLength = Md5DigestLength;
      Md5Finish(digest, &context->Algorithm.Md5);
      return Ok;
    case SelectorSha1:
      *digestLength = Sha1DigestLength;
      Sha1Finish(digest, &context->Algorithm.Sha1);
      return Ok;
    default:
      return ErrSelector;
  }
}

}  // namespace plugin::cryptst
