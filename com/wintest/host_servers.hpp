// The test host's side of the COM boundary: COM objects standing for the
// reference host's portable objects (so that the component DLL works on
// real COM host objects), the host's creatable classes served from this
// program, and a portable IDDDataModel that calls the DLL through COM.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "QVRHartComps.h"
#include "com/common/com_ptr.hpp"
#include "host/component.hpp"

namespace qvr::comtest {

using com::ComPtr;
using host::Ptr;

// COM views of portable host objects (null for an empty reference).
ComPtr<::IDDItemRef> serve(const Ptr<host::IDDItemRef>& p);
ComPtr<::IDDItem> serve(const Ptr<host::IDDItem>& p);
ComPtr<::IDDItemList> serve(const Ptr<host::IDDItemList>& p);
ComPtr<::IDDErrorLog> serve(const Ptr<host::IDDErrorLog>& p);
ComPtr<::IDDReferenceList> serve(const Ptr<host::IDDReferenceList>& p);
ComPtr<::IDDClassFlags> serve(const Ptr<host::IDDClassFlags>& p);
ComPtr<::IDDEnumEntry> serve(const Ptr<host::IDDEnumEntry>& p);
ComPtr<::IDDOutputStatus> serve(const Ptr<host::IDDOutputStatus>& p);
ComPtr<::IDDOutputClass> serve(const Ptr<host::IDDOutputClass>& p);
ComPtr<::IDDStatusClass> serve(const Ptr<host::IDDStatusClass>& p);
ComPtr<::IDDBitEnumEntry> serve(const Ptr<host::IDDBitEnumEntry>& p);
ComPtr<::IDDIndexValueList> serve(const Ptr<host::IDDIndexValueList>& p);
ComPtr<::IDDVariableType> serve(const Ptr<host::IDDVariableType>& p);
ComPtr<::IDDVariable> serve(const Ptr<host::IDDVariable>& p);
ComPtr<::IDDArrayElement> serve(const Ptr<host::IDDArrayElement>& p);
ComPtr<::IDDArrayElementList> serve(const Ptr<host::IDDArrayElementList>& p);
ComPtr<::IDDItemArray> serve(const Ptr<host::IDDItemArray>& p);
ComPtr<::IDDCollectionMember> serve(const Ptr<host::IDDCollectionMember>& p);
ComPtr<::IDDCollectionMemberList> serve(const Ptr<host::IDDCollectionMemberList>& p);
ComPtr<::IDDCollection> serve(const Ptr<host::IDDCollection>& p);
ComPtr<::IDDDataItem> serve(const Ptr<host::IDDDataItem>& p);
ComPtr<::IDDDataItemList> serve(const Ptr<host::IDDDataItemList>& p);
ComPtr<::IDDTransaction> serve(const Ptr<host::IDDTransaction>& p);
ComPtr<::IDDTransactionList> serve(const Ptr<host::IDDTransactionList>& p);
ComPtr<::IDDResponseCode> serve(const Ptr<host::IDDResponseCode>& p);
ComPtr<::IDDResponseCodeList> serve(const Ptr<host::IDDResponseCodeList>& p);
ComPtr<::IDDCommand> serve(const Ptr<host::IDDCommand>& p);
ComPtr<::IDDMenuItem> serve(const Ptr<host::IDDMenuItem>& p);
ComPtr<::IDDMenuItemList> serve(const Ptr<host::IDDMenuItemList>& p);
ComPtr<::IDDMenu> serve(const Ptr<host::IDDMenu>& p);
ComPtr<::IDDMethod> serve(const Ptr<host::IDDMethod>& p);
ComPtr<::IDDMethodClassFlags> serve(const Ptr<host::IDDMethodClassFlags>& p);
ComPtr<::IDDRelationItemList> serve(const Ptr<host::IDDRelationItemList>& p);
ComPtr<::IDDRefreshRelation> serve(const Ptr<host::IDDRefreshRelation>& p);
ComPtr<::IDDUnitRelation> serve(const Ptr<host::IDDUnitRelation>& p);
ComPtr<::IDDEditDisplay> serve(const Ptr<host::IDDEditDisplay>& p);
ComPtr<::IDDWriteAsOne> serve(const Ptr<host::IDDWriteAsOne>& p);
ComPtr<::IDDObjectCollection> serve(const Ptr<host::IDDObjectCollection>& p);
ComPtr<::IDDByteBuffer> serve(const Ptr<host::IDDByteBuffer>& p);
ComPtr<::IKernel> serve(const Ptr<host::IKernel>& p);
ComPtr<::IComponentModel> serve(const Ptr<host::IComponentModel>& p);
ComPtr<::IDDMethodContext> serve(const Ptr<host::IDDMethodContext>& p);

// Automation booleans the component passed that were neither 0 nor -1.
long malformedBooleans();
// COM views of host objects alive now.
long liveServers();

// Serves the host's creatable classes (DDVariable, DDItemRef, ...) from this
// program while it lives, each made by the given factory.
class HostClasses {
 public:
  explicit HostClasses(host::IHostObjectFactory& factory);
  ~HostClasses();
  HostClasses(const HostClasses&) = delete;
  HostClasses& operator=(const HostClasses&) = delete;
  bool registered() const { return ok_; }

 private:
  bool ok_ = true;
  std::vector<DWORD> cookies_;
};

// IDDDataModel over the component's COM class: every call goes through the
// DLL, with our COM views of the portable host objects.
std::unique_ptr<host::IDDDataModel> comDataModel(const ComPtr<::IDDDataModel>& model);

}  // namespace qvr::comtest
