// The host's creatable classes. Every host object the component makes comes
// from here; the host hands its factory to the component when it creates it.
#pragma once

#include "host/method_context.hpp"

namespace qvr::host {

class IHostObjectFactory {
 public:
  virtual ~IHostObjectFactory() = default;
  virtual Ptr<IDDItemRef> NewItemRef() = 0;
  virtual Ptr<IDDVariable> NewVariable() = 0;
  virtual Ptr<IDDCommand> NewCommand() = 0;
  virtual Ptr<IDDMenu> NewMenu() = 0;
  virtual Ptr<IDDMethod> NewMethod() = 0;
  virtual Ptr<IDDRefreshRelation> NewRefreshRelation() = 0;
  virtual Ptr<IDDUnitRelation> NewUnitRelation() = 0;
  virtual Ptr<IDDItemArray> NewItemArray() = 0;
  virtual Ptr<IDDCollection> NewCollection() = 0;
  virtual Ptr<IDDVariableType> NewVariableType() = 0;
  virtual Ptr<IDDEnumEntry> NewEnumEntry() = 0;
  virtual Ptr<IDDBitEnumEntry> NewBitEnumEntry() = 0;
  virtual Ptr<IDDStatusClass> NewStatusClass() = 0;
  virtual Ptr<IDDOutputClass> NewOutputClass() = 0;
  virtual Ptr<IDDOutputStatus> NewOutputStatus() = 0;
  virtual Ptr<IDDReferenceList> NewReferenceList() = 0;
  virtual Ptr<IDDIndexValueList> NewIndexValueList() = 0;
  virtual Ptr<IDDArrayElementList> NewArrayElementList() = 0;
  virtual Ptr<IDDArrayElement> NewArrayElement() = 0;
  virtual Ptr<IDDCollectionMemberList> NewCollectionMemberList() = 0;
  virtual Ptr<IDDCollectionMember> NewCollectionMember() = 0;
  virtual Ptr<IDDObjectCollection> NewObjectCollection() = 0;
  virtual Ptr<IDDByteBuffer> NewByteBuffer() = 0;
  virtual Ptr<IDDTransaction> NewTransaction() = 0;
  virtual Ptr<IDDDataItemList> NewDataItemList() = 0;
  virtual Ptr<IDDDataItem> NewDataItem() = 0;
  virtual Ptr<IDDResponseCodeList> NewResponseCodeList() = 0;
  virtual Ptr<IDDResponseCode> NewResponseCode() = 0;
  virtual Ptr<IDDRelationItemList> NewRelationItemList() = 0;
  virtual Ptr<IDDMenuItemList> NewMenuItemList() = 0;
  virtual Ptr<IDDMenuItem> NewMenuItem() = 0;
};

}  // namespace qvr::host
