// A small well-formedness check for the SVG the tool writes: balanced tags,
// quoted and unique attributes, known entities only, one root element.
#pragma once

#include <map>
#include <string>
#include <vector>

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // character data directly inside, entities resolved
};

inline bool xml_names_char(char c) {
  return isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
}

inline bool xml_entities(const std::string& raw, std::string& out, std::string& why) {
  static const std::map<std::string, std::string> known{
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '<') return why = "'<' in character data", false;
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    size_t end = raw.find(';', i);
    if (end == std::string::npos) return why = "unterminated entity", false;
    auto it = known.find(raw.substr(i + 1, end - i - 1));
    if (it == known.end()) return why = "unknown entity " + raw.substr(i, end - i + 1), false;
    out += it->second;
    i = end;
  }
  return true;
}

// Fills `elements` in document order; returns false with the reason when malformed.
inline bool xml_well_formed(const std::string& doc, std::vector<XmlElement>& elements, std::string& why) {
  size_t at = 0;
  if (doc.compare(0, 5, "<?xml") == 0) {
    at = doc.find("?>");
    if (at == std::string::npos) return why = "unterminated declaration", false;
    at += 2;
  }
  std::vector<size_t> open;  // indices into elements
  bool root_seen = false;
  while (at < doc.size()) {
    size_t lt = doc.find('<', at);
    std::string text;
    if (!xml_entities(doc.substr(at, lt == std::string::npos ? std::string::npos : lt - at), text, why)) return false;
    if (open.empty() && text.find_first_not_of(" \t\r\n") != std::string::npos) return why = "text outside the root", false;
    if (!open.empty()) elements[open.back()].text += text;
    if (lt == std::string::npos) break;
    size_t gt = doc.find('>', lt);
    if (gt == std::string::npos) return why = "unterminated tag", false;
    std::string tag = doc.substr(lt + 1, gt - lt - 1);
    at = gt + 1;
    if (!tag.empty() && tag[0] == '/') {
      if (open.empty() || elements[open.back()].name != tag.substr(1)) return why = "mismatched </" + tag.substr(1) + ">", false;
      open.pop_back();
      continue;
    }
    if (open.empty() && root_seen) return why = "a second root element", false;
    bool self_closing = !tag.empty() && tag.back() == '/';
    if (self_closing) tag.pop_back();
    XmlElement element;
    size_t i = 0;
    while (i < tag.size() && xml_names_char(tag[i])) element.name += tag[i++];
    if (element.name.empty()) return why = "a tag without a name", false;
    for (;;) {
      size_t start = i;
      while (i < tag.size() && isspace(static_cast<unsigned char>(tag[i]))) ++i;
      if (i == tag.size()) break;
      if (i == start) return why = "no space before an attribute in <" + element.name + ">", false;
      std::string name;
      while (i < tag.size() && xml_names_char(tag[i])) name += tag[i++];
      if (name.empty() || i + 1 >= tag.size() || tag[i] != '=' || tag[i + 1] != '"') {
        return why = "malformed attribute in <" + element.name + ">", false;
      }
      size_t close = tag.find('"', i + 2);
      if (close == std::string::npos) return why = "unterminated attribute value", false;
      std::string value;
      if (!xml_entities(tag.substr(i + 2, close - i - 2), value, why)) return false;
      if (!element.attributes.emplace(name, value).second) return why = "attribute " + name + " twice", false;
      i = close + 1;
    }
    root_seen = true;
    elements.push_back(element);
    if (!self_closing) open.push_back(elements.size() - 1);
  }
  if (!open.empty()) return why = "<" + elements[open.back()].name + "> not closed", false;
  if (!root_seen) return why = "no root element", false;
  return true;
}
