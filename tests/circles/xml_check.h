// The SVG the tool writes, parsed by a real XML parser: well-formed or the reason why not.
#pragma once

#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // character data directly inside, entities resolved
};

// pugixml accepts some documents that are not well-formed: a repeated attribute, several roots.
inline bool xml_collect(const pugi::xml_node& node, std::vector<XmlElement>& elements, std::string& why) {
  XmlElement element{node.name(), {}, {}};
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    if (!element.attributes.emplace(attribute.name(), attribute.value()).second) {
      return why = std::string("attribute ") + attribute.name() + " twice", false;
    }
  }
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) element.text += child.value();
  }
  elements.push_back(element);
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_element && !xml_collect(child, elements, why)) return false;
  }
  return true;
}

// Fills `elements` in document order; returns false with the reason when malformed.
inline bool xml_well_formed(const std::string& doc, std::vector<XmlElement>& elements, std::string& why) {
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(
      doc.data(), doc.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single);
  if (!result) {
    why = std::string(result.description()) + " at byte " + std::to_string(result.offset);
    return false;
  }
  size_t roots = 0;
  for (const pugi::xml_node& child : document.children()) {
    if (child.type() == pugi::node_element) ++roots;
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      return why = "text outside the root", false;
  }
  if (roots != 1) return why = roots == 0 ? "no root element" : "a second root element", false;
  return xml_collect(document.document_element(), elements, why);
}
