// What the handler files of the application share: the error a handler
// throws for a request it cannot serve, and request parsing.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "refhost/host.hpp"

namespace qvr::ui {

// A request that cannot be served: the status and the reason in words.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, const std::string& why) : std::runtime_error(why), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

inline constexpr int kBadRequest = 400, kNotFound = 404, kConflict = 409, kHostFailure = 500;

// The parameter, or `fallback` when it is absent; 400 when it is required
// and absent.
std::string param(const std::map<std::string, std::string>& params, const std::string& key,
                  const std::string* fallback = nullptr);
// The language: one of the host's codes, "en" when absent; 400 otherwise.
std::string language(const std::map<std::string, std::string>& params);
// A JSON object's text member; 400 when it is missing or not a text.
std::string textMember(const nlohmann::json& body, const std::string& key);

// The variables of the 32 table lines (level, volume), found as the host's
// table editor finds them.
std::vector<std::pair<std::string, std::string>> tableLineVariables(refhost::Host& host);

}  // namespace qvr::ui
