// What the handler files of the application share: the error a handler
// throws for a request it cannot serve, and request parsing.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qvr::refhost {
class RefVariable;
}

#include "session/quote.hpp"

namespace qvr::ui {

// A request that cannot be served: the status, the reason in words and what
// else the page needs to show (the device's value after a write it did not
// take, the report of a stopped download).
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, const std::string& why, nlohmann::json details = nlohmann::json::object())
      : std::runtime_error(why), status_(status), details_(std::move(details)) {}
  int status() const { return status_; }
  const nlohmann::json& details() const { return details_; }

 private:
  int status_;
  nlohmann::json details_;
};

// 422: the device (or a download hook) refused; 502: the device did not
// answer, or the connection to it is lost.
inline constexpr int kBadRequest = 400, kNotFound = 404, kConflict = 409, kRefused = 422, kHostFailure = 500,
                     kNoAnswer = 502;

// Messages quote at most the start of a value a client sent.
using session::kQuotedLength;
using session::shortened;

// The parameter, or `fallback` when it is absent; 400 when it is required
// and absent.
std::string param(const std::map<std::string, std::string>& params, const std::string& key,
                  const std::string* fallback = nullptr);
// The language: one of the host's codes, "en" when absent; 400 otherwise.
std::string language(const std::map<std::string, std::string>& params);
// The language a request's body asks for ("lang"), "en" when absent; 400
// for one the host does not have.
std::string bodyLanguage(const nlohmann::json& body);
// The variable's action methods of the list ("PreEditActions", …).
std::vector<std::string> actionsOf(const refhost::RefVariable& var, const char* list);
// A JSON object's text member; 400 when it is missing or not a text.
std::string textMember(const nlohmann::json& body, const std::string& key);

}  // namespace qvr::ui
