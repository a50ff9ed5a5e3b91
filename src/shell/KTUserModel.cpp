/*
 * Keeps one user record for the process and refreshes its profile fields from another record.
 */
#include "KTUserModel.h"

KT_REGISTER_MODEL(KTUserModel)

KTUserModel &KTUserModel::sharedInstance()
{
    static KTUserModel user;
    return user;
}

void KTUserModel::copyFromModel(const KTUserModel *source)
{
    // A default record stands in for a null source, so the fields reset. m_playerId is never
    // touched.
    const KTUserModel empty;
    const KTUserModel &from = source ? *source : empty;
    m_id = from.m_id;
    m_username = from.m_username;
    m_avatar = from.m_avatar;
    m_nickname = from.m_nickname;
    m_mobile = from.m_mobile;
    m_email = from.m_email;
    m_age = from.m_age;
    m_sex = from.m_sex;
    m_address = from.m_address;
}
