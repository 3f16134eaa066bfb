import { ArrowDownIcon, ArrowUpIcon, type LucideIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { mergeClasses } from '@/lib/merge-classes'

type Direction = 'ahead' | 'behind'

interface BadgeLook {
  icon: LucideIcon
  tint: string
  fill: string
  buttonFill: string
  titleKey: string
}

const LOOK: Record<Direction, BadgeLook> = {
  ahead: {
    icon: ArrowUpIcon,
    tint: 'border-amber-500/30 text-ink-amber',
    fill: 'bg-amber-500/15',
    buttonFill: 'bg-amber-500/20',
    titleKey: 'main.ahead_count',
  },
  behind: {
    icon: ArrowDownIcon,
    tint: 'border-sky-500/30 text-ink-sky',
    fill: 'bg-sky-500/15',
    buttonFill: 'bg-sky-500/20',
    titleKey: 'main.behind_count',
  },
}

interface CountBadgeProps {
  count: number
  /** The bolder form shown inside the Pull and Push buttons, without a hover title. */
  inButton?: boolean
}

function CountBadge({ direction, count, inButton = false }: CountBadgeProps & { direction: Direction }) {
  const { t } = useTranslation()
  const look = LOOK[direction]
  const Icon = look.icon
  return (
    <span
      data-badge={direction}
      title={inButton ? undefined : t(look.titleKey, { count })}
      className={mergeClasses(
        'inline-flex items-center gap-0.5 rounded border py-px text-[10px] leading-none',
        look.tint,
        inButton ? `${look.buttonFill} px-1.5 font-bold` : `${look.fill} px-1 font-semibold`,
      )}
    >
      <Icon className="size-2.5" />
      {count}
    </span>
  )
}

/** Commits to push: an amber up arrow and the count. */
export function AheadBadge(props: CountBadgeProps) {
  return <CountBadge direction="ahead" {...props} />
}

/** Commits to pull: a sky-blue down arrow and the count. */
export function BehindBadge(props: CountBadgeProps) {
  return <CountBadge direction="behind" {...props} />
}

/** Both badges, each only when its count is above 0. */
export function AheadBehindBadges({ ahead, behind }: { ahead: number; behind: number }) {
  return (
    <>
      {ahead > 0 && <AheadBadge count={ahead} />}
      {behind > 0 && <BehindBadge count={behind} />}
    </>
  )
}
