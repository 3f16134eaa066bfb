import { CloudDownloadIcon, CloudUploadIcon, RefreshCwIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import type { BranchInfo } from '@/lib/branch-info'
import { AheadBadge, BehindBadge } from './ahead-behind-badges'
import { HeaderButton } from './header-button'
import type { RemoteAction } from './use-repository-header'

interface RemoteActionButtonsProps {
  currentBranch: BranchInfo | null
  busy: boolean
  onRun: (action: RemoteAction) => void
}

/** Fetch, Pull and Push; disabled and spinning while any of them runs. */
export function RemoteActionButtons({ currentBranch, busy, onRun }: RemoteActionButtonsProps) {
  const { t } = useTranslation()
  const spin = busy ? 'animate-spin' : undefined
  const behind = currentBranch?.behind ?? 0
  const ahead = currentBranch?.ahead ?? 0
  const withCount = (label: string, count: number, countKey: string) =>
    count > 0 ? `${label}: ${t(countKey, { count })}` : label

  return (
    <>
      <HeaderButton
        label={t('main.fetch')}
        size="icon-sm"
        disabled={busy}
        onClick={() => onRun('fetch')}
      >
        <RefreshCwIcon className={spin} />
      </HeaderButton>
      <HeaderButton
        label={t('main.pull')}
        tooltip={withCount(t('main.pull'), behind, 'main.behind_count')}
        size="sm"
        className="text-xs"
        disabled={busy}
        onClick={() => onRun('pull')}
      >
        <CloudDownloadIcon className={spin} />
        <span className="hidden sm:inline">{t('main.pull')}</span>
        {behind > 0 && <BehindBadge count={behind} inButton />}
      </HeaderButton>
      <HeaderButton
        label={t('main.push')}
        tooltip={withCount(t('main.push'), ahead, 'main.ahead_count')}
        size="sm"
        className="text-xs"
        disabled={busy}
        onClick={() => onRun('push')}
      >
        <CloudUploadIcon className={spin} />
        <span className="hidden sm:inline">{t('main.push')}</span>
        {ahead > 0 && <AheadBadge count={ahead} inButton />}
      </HeaderButton>
    </>
  )
}
